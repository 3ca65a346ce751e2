// The search player on arbitrary bytes as "tincta.in": the reader marks every
// cell that is not a digit 1..6 at its place as inert and counts them, the
// regions it labels cover every cell once in the cell's own colour, and a
// short search still answers with a colour 1..6 that neither corner shows.
#include "deep/field_text.h"
#include "deep/search.h"
#include "fuzz/fuzz_input.h"

namespace {

deep::Search search;  // its table is large: one for the whole run
deep::RegionGraph graph;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    deep::Cells cells;
    const int damaged = deep::parseField(reinterpret_cast<const char *>(data), size, cells);
    int inert = 0;
    for (int cell = 0; cell < deep::kCells; ++cell) {
        fuzz::check(cells[cell] <= deep::kColours, "a cell is a colour 1..6 or inert");
        inert += cells[cell] == 0;
    }
    fuzz::check(damaged == inert, "the reader counts exactly the inert cells");

    deep::Position start;
    graph.build(cells, start);
    int covered = 0;
    for (int region = 0; region < graph.regionCount(); ++region)
        covered += graph.sizeOf(region);
    fuzz::check(covered == deep::kCells, "the regions cover the field once");
    for (int cell = 0; cell < deep::kCells; ++cell)
        fuzz::check(graph.colourOf(graph.regionOf(cell)) == cells[cell],
                    "a cell's region has the cell's colour");

    deep::Limits limits;
    limits.depth = 3;
    deep::Report report;
    const int colour = search.choose(cells, limits, report);
    fuzz::check(colour >= 1 && colour <= deep::kColours, "the answer is a colour 1..6");
    fuzz::check(colour != cells[deep::kOwnCorner] && colour != cells[deep::kOpponentCorner],
                "the answer differs from both corners");
    return 0;
}
