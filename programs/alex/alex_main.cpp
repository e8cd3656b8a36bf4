// QX-alex: reads an arc crossing file on standard input and prints |Delta(k)| of the knot's
// normalised Alexander polynomial (-numeric k), or input for Maple (-maple) or Mathematica
// (-mathm) that prints the polynomial and its determinant on lines beginning "Quixoran".
#include <gmp.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "programs/alex/alexander_matrix.h"

static int usage() {
    std::fprintf(stderr, "usage: QX-alex -numeric K | -maple | -mathm  < crossing-file\n");
    return 2;
}

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string mode = argv[1];
    long k = 0;
    if (mode == "-numeric") {
        if (argc != 3) return usage();
        char* end = nullptr;
        errno = 0;
        k = std::strtol(argv[2], &end, 10);
        if (errno || !*argv[2] || *end || k == 0 || k == LONG_MIN) {
            std::printf("QX-alex: bad value `%s' (a non-zero integer)\n", argv[2]);
            return 1;
        }
    } else if ((mode != "-maple" && mode != "-mathm") || argc != 2) {
        return usage();
    }
    std::vector<alex::ArcCrossing> crossings;
    std::string error;
    if (!alex::read_arc_crossings(stdin, &crossings, &error)) {
        std::printf("QX-alex: bad crossing file: %s\n", error.c_str());
        return 1;
    }
    if (mode == "-maple") {
        alex::write_maple_input(crossings, stdout);
        return 0;
    }
    if (mode == "-mathm") {
        alex::write_mathematica_input(crossings, stdout);
        return 0;
    }
    mpz_t value;
    mpz_init(value);
    if (!alex::alexander_value(crossings, k, value)) {
        std::printf("QX-alex: the determinant is not divisible as it should be\n");
        mpz_clear(value);
        return 1;
    }
    mpz_out_str(stdout, 10, value);
    std::printf("\n");
    mpz_clear(value);
    return 0;
}
