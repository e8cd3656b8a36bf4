// MRC density volumes: the mrcout writer (the knot rasterised into a byte cube, or its projection
// as a PGM picture) and the reader that prints a file's header and writes its middle section.
#pragma once
#include <cstdint>

// The header of the last MRC file read or written, in file order (1024 bytes on file, all
// little-endian). The writer sets its own fields and writes the rest as they stand.
struct MrcHeader {
    int32_t nx, ny, nz;
    int32_t mode;
    int32_t nxstart, nystart, nzstart;
    int32_t mx, my, mz;
    float xlen, ylen, zlen;
    float alpha, beta, gamma;
    int32_t mapc, mapr, maps;
    float amin, amax, amean;
    int16_t ispg, nsymbt;
    int32_t next;
    int16_t creatid;
    int32_t nversion;  // MRC2014's format version (20140), in the creator's spare bytes
    int16_t nint, nreal;
    int16_t idtype, lens, nd1, nd2, vd1, vd2;
    float tilt_angles[6];
    float xorg, yorg, zorg;
    char cmap[4];
    unsigned char stamp[4];
    float rms;
    int32_t nlabl;
    char labels[10][80];
};
extern MrcHeader mrc_header;

struct MrcSettings {
    int grid_size = 200;            // edge of the cubic grid in voxels
    int8_t max_value = 126;         // the value of voxels on the knot
    double squish_multiplier = 10.0; // scale of the column sums in the PGM projection
};
extern MrcSettings mrc_settings;

// Reads an MRC file (modes 0 and 2), printing every header field, the data's range and mean, and
// writes its middle z section to "section.pgm" in the working folder. nx, ny, nz receive the
// dimensions once they are read. 1 when header and data were read, else 0 (after a report).
int read_mrc_file(const char* name, int* nx, int* ny, int* nz);

void register_mrc_commands();
