#include <cstdio>

// Answers colour 2 the way a player program must, with CR LF, and reads
// nothing: the cheapest turn a program can play.
int main() {
    if (std::FILE *answer = std::fopen("tincta.out", "wb")) {
        std::fputs("2\r\n", answer);
        std::fclose(answer);
    }
    return 0;
}
