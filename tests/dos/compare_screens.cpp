// compare_screens DOS DOUBLE: compares two files of screens (4,000 bytes of
// video memory and the cursor's column and row, per screen), the one
// captured in DOSBox and the one the test double wrote. Cells the double
// marks FFh, FFh were left to a child's output and are not compared, nor is
// the cursor of such a screen (it stands where the child left it). Prints
// every screen that differs, row by row; exit status 1 if any does.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr size_t Record = 4002;

std::vector<unsigned char> Load(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Row(const unsigned char* screen, int y) {
    std::string row;
    for (int x = 0; x < 80; ++x) {
        unsigned char c = screen[y * 160 + x * 2];
        row += c >= 32 && c < 127 ? static_cast<char>(c) : '.';
    }
    return row;
}

std::string Attributes(const unsigned char* screen, int y) {
    std::string row;
    char hex[4];
    for (int x = 0; x < 80; ++x) {
        std::snprintf(hex, sizeof hex, "%02x", screen[y * 160 + x * 2 + 1]);
        row += hex;
    }
    return row;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: compare_screens DOS DOUBLE\n");
        return 2;
    }
    std::vector<unsigned char> dos = Load(argv[1]), dbl = Load(argv[2]);
    size_t n = dos.size() / Record, m = dbl.size() / Record;
    int bad = 0;
    if (n != m || dos.size() % Record != 0 || dbl.size() % Record != 0) {
        std::printf("FAIL: %zu screens from DOSBox, %zu from the test double\n", n, m);
        ++bad;
    }
    size_t masked = 0;
    for (size_t i = 0; i < n && i < m; ++i) {
        const unsigned char* a = &dos[i * Record];
        const unsigned char* b = &dbl[i * Record];
        bool child = false, differs = false;
        for (int y = 0; y < 25; ++y) {
            bool rowDiffers = false;
            for (int x = 0; x < 160; x += 2) {
                int at = y * 160 + x;
                if (b[at] == 0xFF && b[at + 1] == 0xFF) {
                    child = true;
                    continue;
                }
                if (a[at] != b[at] || a[at + 1] != b[at + 1]) rowDiffers = true;
            }
            if (rowDiffers) {
                if (!differs) std::printf("FAIL: screen %zu differs\n", i + 1);
                differs = true;
                std::printf("  row %2d dos    |%s|\n         double |%s|\n", y + 1, Row(a, y).c_str(), Row(b, y).c_str());
                std::printf("         dos    %s\n         double %s\n", Attributes(a, y).c_str(), Attributes(b, y).c_str());
            }
        }
        if (child) ++masked;
        if (!child && (a[4000] != b[4000] || a[4001] != b[4001])) {
            std::printf("FAIL: screen %zu: cursor at column %d row %d in DOSBox, %d %d in the double\n", i + 1,
                        a[4000] + 1, a[4001] + 1, b[4000] + 1, b[4001] + 1);
            differs = true;
        }
        if (differs) ++bad;
    }
    std::printf("%zu screens compared, %zu with cells of a child's output left out, %d differ\n", n < m ? n : m, masked, bad);
    return bad == 0 ? 0 : 1;
}
