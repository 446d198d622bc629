// dos_arc_fixture OUT.ARC METHOD:NAME=FILE...: an ARC archive of the files,
// each member packed with its method (1, 2, 3, 5, 6 or 7) by the ARC
// tests' own encoders: the methods Debian's arc does not write, for the
// DOS unpacker's tests.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/arc/arc_support.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "Usage: dos_arc_fixture OUT.ARC METHOD:NAME=FILE...\n");
        return 2;
    }
    std::vector<arctest::Member> members;
    for (int i = 2; i < argc; ++i) {
        std::string spec = argv[i];
        size_t colon = spec.find(':'), equals = spec.find('=');
        if (colon == std::string::npos || equals == std::string::npos || equals < colon) {
            std::fprintf(stderr, "dos_arc_fixture: %s is not METHOD:NAME=FILE\n", argv[i]);
            return 2;
        }
        auto method = static_cast<uint8_t>(std::stoi(spec.substr(0, colon)));
        arctest::Bytes data = arctest::ReadFile(spec.substr(equals + 1));
        members.push_back(arctest::Encode(method, spec.substr(colon + 1, equals - colon - 1), data));
    }
    arctest::WriteFile(argv[1], arctest::BuildArchive(members));
    return 0;
}
