# Prints SCID's tree statistics of positions of a games file: for each line
# of moves given (moves separated by blanks, "-" for the start), the
# position's FEN and one row a move: move, frequency, White's score in per
# cent, draws in per cent, tab-separated.
# Usage: tkscid scid_tree.tcl BASE GAMES LINE...
set base [sc_base create [lindex $argv 0]]
sc_base import $base [lindex $argv 1]
sc_base switch $base
foreach line [lrange $argv 2 end] {
  sc_game new
  if {$line ne "-"} { foreach move [split $line " "] { sc_move addSan $move } }
  sc_search board RESET Exact false 0
  puts "position\t[sc_pos fen]"
  foreach row [split [sc_tree stats $base dbfilter 0 frequency] "\n"] {
    if {[regexp {^ *[0-9]+: (\S+) .*?([0-9]+): *[0-9.]+% +([0-9.]+)% .* ([0-9]+)%$} $row -> move games score draws]} {
      puts "$move\t$games\t$score\t$draws"
    }
  }
}
exit 0
