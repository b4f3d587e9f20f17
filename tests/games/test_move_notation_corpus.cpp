// Every game of the collections in tests/data replays to its last move.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "games/annotation_removal.h"
#include "games/game_store.h"
#include "games/move_notation.h"
#include "games/move_text.h"
#include "position/position_fixtures.h"

namespace {

// The first move of a game that could not be played, with ply counted from 1. The text is an owned
// string, because the extraction of the next game follows while the refusal is still kept.
struct Refusal {
  int game = 0;
  int16_t ply = 0;
  std::string text;
};

// Fills the shared store read through Games and GameAt, which the caller empties with FreeGames. A
// failed load is recorded as a test failure here, and the result lets a caller stop as well.
bool Load(const std::string& file, bool removeAnnotations) {
  std::string message;
  const bool loaded = LoadGames(std::string(QUARNEL_TEST_DATA) + "/" + file, message);
  if (loaded && removeAnnotations) RemoveAnnotations();
  EXPECT_TRUE(loaded) << message;
  return loaded;
}

// Loads the file (annotations removed when asked) and replays every game to
// its end; returns the refused moves, one at most per game.
std::vector<Refusal> ReplayCollection(const std::string& file, bool removeAnnotations, int& games) {
  Load(file, removeAnnotations);
  std::vector<Refusal> refusals;
  PositionModel model;
  // The count is copied out because the store is freed before the caller compares it.
  games = Games().count;
  for (int g = 1; g <= Games().count; ++g) {
    const int16_t n = ExtractMoves(MaxPlies, GameAt(g));
    // One model serves all games, so without the reset each game would start from the final
    // position of the one before.
    model.Reset(true);
    for (int16_t k = 1; k <= n; ++k) {
      const std::string_view text = TextOf(ExtractedMove(k));
      if (!ApplyMoveText(model, text).played) {
        refusals.push_back(Refusal{g, k, std::string(text)});
        // Moves after a refused one would be tried in the wrong position and only add follow-on
        // refusals.
        break;
      }
    }
  }
  FreeGames();
  return refusals;
}

struct CorpusCase {
  const char* file;
  bool removeAnnotations;
  // Guards against a pass with nothing tested: a collection that loaded short would also report no
  // refusals.
  int games;  // as loaded
};

TEST(MoveNotationCorpus, EveryGameReplaysWithoutARefusal) {
  const CorpusCase cases[] = {
      {"London1851.pgn", false, 251}, {"Capablanca.pgn", false, 597}, {"Morphy.pgn", false, 211},
      {"WorldChamp1886.pgn", false, 20}, {"Lasker.pgn", false, 95},    {"CURIO.pgn", false, 274},
      {"tata-2017.pgn", true, 91},   {"Tal.pgn", true, 20},
  };
  for (const CorpusCase& c : cases) {
    SCOPED_TRACE(c.file);
    int games = 0;
    const std::vector<Refusal> refusals = ReplayCollection(c.file, c.removeAnnotations, games);
    for (const Refusal& r : refusals) {
      ADD_FAILURE() << "game " << r.game << " half-move " << r.ply << " \"" << r.text << "\" refused";
    }
    EXPECT_EQ(games, c.games);
  }
}

struct Rebuilt {
  int16_t ply;
  const char* text;
};

// A game with a known outcome. An odd number of plies means that White moved last: 33 plies end
// with White's 17th move.
struct KnownGame {
  const char* file;
  const char* tag;        // a piece of text that only this game has
  const char* finalBoard; // written out from the game's published final position
  int16_t plies;
  std::vector<Rebuilt> changed;  // half-moves not rebuilt as written (castling aside)
};

// Castling is rebuilt with zeros; everything else as written unless listed.
std::string RebuiltForm(std::string_view written) {
  std::string text(written);
  // Matching the prefix covers both castlings and keeps what follows: "O-O-O+" becomes "0-0-0+".
  if (text.rfind("O-O", 0) == 0) {
    for (char& c : text) {
      if (c == 'O') c = '0';
    }
  }
  return text;
}

TEST(MoveNotationCorpus, FamousGamesEndInTheirPublishedPositions) {
  const KnownGame games[] = {
      {"Morphy.pgn", "[Black \"Duke Karl Count Isouard\"]",
       "Kc1 Rd8 Bg5 Pa2 Pb2 Pc2 Pe4 Pf2 Pg2 Ph2 ke8 qe6 bf8 rh8 nb8 pa7 pe5 pf7 pg7 ph7", 33,
       {{33, "Rd8++"}}},
      {"CURIO.pgn", "[Black \"Dufresne\"]",
       "Kg1 Rd1 Bd7 Be7 Pa2 Pc3 Pf2 Pf6 Pg2 Ph2 kd8 qf3 rb8 rg8 bb6 bb7 pa7 pc7 pf7 ph7", 47,
       {{43, "Bf5+"}, {47, "Bxe7++"}}},
      {"London1851.pgn", "18.Bd6 Bxg1",
       "Ke2 Be7 Nd5 Ng7 Pa2 Pc2 Pd3 Pe5 Pg4 Ph5 kd8 qa1 bg1 ra8 rh8 bc8 na6 nf6 pa7 pb5 pd7 pf7 ph7", 45,
       {{45, "Be7++"}}},
  };
  for (const KnownGame& known : games) {
    SCOPED_TRACE(known.tag);
    ASSERT_TRUE(Load(known.file, false));
    int found = 0;
    // The search runs through every game even after a hit, so that a second game with the same tag
    // is reported.
    for (int g = 1; g <= Games().count; ++g) {
      if (GameAt(g).text.find(known.tag) != std::string::npos) {
        EXPECT_EQ(found, 0) << "the tag is not unique";
        found = g;
      }
    }
    ASSERT_NE(found, 0);
    const int16_t n = ExtractMoves(MaxPlies, GameAt(found));
    ASSERT_EQ(n, known.plies);
    PositionModel model;
    for (int16_t k = 1; k <= n; ++k) ASSERT_TRUE(ApplyMoveText(model, TextOf(ExtractedMove(k))).played) << k;
    Board board{};
    model.GetBoard(false, board);
    // Markers are compared too, and the expected boards have none, so this form suits games that
    // do not end with a two-square pawn advance.
    EXPECT_TRUE(SameBoard(board, PlacedBoard(known.finalBoard)));
    for (int16_t k = 1; k <= n; ++k) {
      // The extracted texts are still those of this game, as no other extraction has run since the
      // replay.
      std::string expected = RebuiltForm(TextOf(ExtractedMove(k)));
      for (const Rebuilt& r : known.changed) {
        if (r.ply == k) expected = r.text;
      }
      EXPECT_EQ(model.HalfMoveText(k), expected) << "half-move " << k;
    }
    FreeGames();
  }
}

}  // namespace
