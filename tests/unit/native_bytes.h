// File bytes built by the native format's own rules (big-endian words and floats), independently
// of the writer: the native file and many-knot file tests build their expected and hostile files
// with it.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "io/byte_order.h"

namespace native_test {

struct Bytes {
    std::string s;
    Bytes& tag(const char* t) {
        s.append(t, 4);
        return *this;
    }
    Bytes& u32(uint32_t v) {
        unsigned char b[4];
        encode_be_u32(b, v);
        s.append(reinterpret_cast<char*>(b), 4);
        return *this;
    }
    Bytes& u16(uint16_t v) {
        unsigned char b[2];
        encode_be_u16(b, v);
        s.append(reinterpret_cast<char*>(b), 2);
        return *this;
    }
    Bytes& f32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return u32(u);
    }
    Bytes& f64(double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        u32(static_cast<uint32_t>(u >> 32));
        return u32(static_cast<uint32_t>(u));
    }
    Bytes& i8(int v) {
        s.push_back(static_cast<char>(v));
        return *this;
    }
    Bytes& raw(const std::string& r) {
        s += r;
        return *this;
    }
};

}  // namespace native_test
