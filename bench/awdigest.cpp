// awdigest: prints the golden record of each document named (the same
// text tests/golden keeps): digests of the main stream read whole and, with
// --one-byte, one byte per read, of the header and footer blocks, the
// hyperlinks and the embedded graphics.  Two builds of the reader that
// print the same for a document give the host the same bytes in the same
// calls.
//
//   awdigest [--one-byte] FILE...
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "golden_record.h"

int main(int argc, char **argv) {
    awgolden::RecordOptions options;
    options.oneByteReads = false;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--one-byte") == 0) {
            options.oneByteReads = true;
            continue;
        }
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "awdigest: cannot read %s\n", argv[i]);
            status = 1;
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        std::printf("== %s\n%s", argv[i], awgolden::recordDocument(text.str(), options).c_str());
    }
    return status;
}
