/* The OSC listener the osc command starts: receives OSC datagrams on a UDP port (on 127.0.0.1
   unless -a names another address) and prints each message as one text line in the dumpOSC 0.2
   form, bundles framed by "[ " with the time tag and a line "]". Never runs anything itself. */
#include <arpa/inet.h>
#include <inttypes.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

static uint32_t be32(const unsigned char* p) {
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | (uint32_t)p[3];
}

/* A string argument is one quoted word on the line: a double quote inside it would end the
   quotes and let what follows start another command, and a control byte could end the line, so
   both become a single quote or a blank. */
static void print_quoted(const char* text) {
    putchar('"');
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
        unsigned char c = *p;
        if (c == '"') c = '\'';
        else if (c < 32 || c == 127) c = ' ';
        putchar(c);
    }
    fputs("\" ", stdout);
}

static void print_message(const char* path, lo_message msg) {
    const char* types = lo_message_get_types(msg);
    lo_arg** argv = lo_message_get_argv(msg);
    int argc = lo_message_get_argc(msg);
    for (const char* p = path; *p; p++) putchar((unsigned char)*p < 32 ? ' ' : *p);
    putchar(' ');
    for (int i = 0; i < argc && types[i]; i++) {
        /* The arguments sit unaligned inside the datagram: copied out, never read in place. */
        const void* a = argv[i];
        int32_t n;
        float f;
        switch (types[i]) {
        case 'i': memcpy(&n, a, sizeof n); printf("%d ", n); break;
        case 'f': memcpy(&f, a, sizeof f); printf("%f ", f); break;
        case 's': case 'S': print_quoted((const char*)a); break;
        case 'T': printf("[True] "); break;
        case 'F': printf("[False] "); break;
        case 'N': printf("[Nil]"); break;
        case 'I': printf("[Infinitum]"); break;
        case 'h': printf("[A 64-bit int] "); break;
        case 'd': printf("[A 64-bit float] "); break;
        default: break;
        }
    }
    printf("\n");
}

/* An element: a message, or a bundle "#bundle\0", time tag, then size-prefixed elements. */
static void print_element(unsigned char* data, size_t size, int depth) {
    if (size >= 16 && memcmp(data, "#bundle", 8) == 0) {
        if (depth > 8) return;
        printf("[ %08" PRIx32 "%08" PRIx32 "\n", be32(data + 8), be32(data + 12));
        size_t at = 16;
        while (at + 4 <= size) {
            uint32_t n = be32(data + at);
            at += 4;
            if (n > size - at) break;
            print_element(data + at, n, depth + 1);
            at += n;
        }
        printf("]\n");
        return;
    }
    int result = 0;
    lo_message msg = lo_message_deserialise(data, size, &result);
    if (!msg) return;
    /* The address is the first padded string of the datagram. */
    size_t len = strnlen((const char*)data, size);
    if (len < size) print_message((const char*)data, msg);
    lo_message_free(msg);
}

int main(int argc, char** argv) {
    /* The listener ends with the program that started it, however that ends: the kernel's signal
       when the parent goes, a parent already gone, or a closed pipe at the next message. */
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() == 1) return 0;
    const char* address = "127.0.0.1";
    const char* port_text = NULL;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "-a") && i + 1 < argc) address = argv[++i];
        else port_text = argv[i];
    }
    if (!port_text) {
        fprintf(stderr, "usage: dumpOSC [-a ADDRESS] PORT\n");
        return 2;
    }
    long port = strtol(port_text, NULL, 10);
    if (port < 1 || port > 65535) {
        fprintf(stderr, "dumpOSC: bad port %s\n", port_text);
        return 2;
    }
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    struct sockaddr_in sa;
    memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = htons((uint16_t)port);
    if (fd < 0 || inet_pton(AF_INET, address, &sa.sin_addr) != 1 || bind(fd, (struct sockaddr*)&sa, sizeof sa) != 0) {
        perror("dumpOSC");
        return 1;
    }
    static unsigned char buffer[65536];
    for (;;) {
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n < 0) continue;
        print_element(buffer, (size_t)n, 0);
        if (fflush(stdout) != 0 || ferror(stdout)) return 0;
    }
}
