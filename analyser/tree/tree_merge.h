#pragma once
// Merging trees, the reduce step of a build in parts: the tree of the games
// of several tree files, taken in turn, is the tree one run over their
// games files, one after the other, builds. Positions and move texts are
// numbered in order of first appearance, so the merged numbering is the
// first tree's, then each later tree's new ones in its own order.
#include "tree/tree_file.h"

// Enters the mapped tree after what the run's tables hold: its positions
// with the games' own results, its move texts, its transitions as the games
// made them (those cycle handling deleted among them, the end transitions
// left for FinishTables to make again), its games and their arrivals.
void MergeTree(const MappedTree& tree);
