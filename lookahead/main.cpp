// lookahead: plays one turn for the referee. It reads the field from
// "tincta.in" in the current folder, searches six moves ahead and writes the
// chosen colour to "tincta.out". It takes no arguments and prints nothing.
#include <cstdio>

#include "lookahead/lookahead.h"

int main() {
    std::FILE *in = std::fopen("tincta.in", "r");
    // Emptied before anything else, so a stale answer never survives a run.
    std::FILE *out = std::fopen("tincta.out", "w");
    lookahead::readField(in);
    lookahead::search(out);
    if (in)
        std::fclose(in);
    if (out)
        std::fclose(out);
    return 0;
}
