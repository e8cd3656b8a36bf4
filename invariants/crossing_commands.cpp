// Registers the crossing commands of this subsystem and forwards each to its worker.
#include "core/command.h"
#include "core/output.h"
#include "core/reset.h"
#include "invariants/crossings.h"
#include "invariants/dowker.h"
#include "invariants/homfly.h"

namespace {

int crossing_handler(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    // argc counts the words after the command name, so argv[1] is the first argument. It is passed
    // on even when argc is 0, and argc tells the worker whether a word was given.
    crossing_command(argv[1], argc);
    return 1;
}

int lnknum_handler(char argv[][kWordSize], int* ints, double*, unsigned char*, int argc) {
    // Shares its worker with writhe: the second argument is 0 here and 1 there. The two integers
    // go along unchecked, next to the words they may belong to.
    linking_numbers_and_writhe(1, 0, ints[0], ints[1], argv[1], argv[2], argc);
    return 1;
}

int dowker_handler(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    dowker_command(argv[1], argv[2], argv[3], argv[4], argc);
    return 1;
}

int writhe_handler(char argv[][kWordSize], int*, double*, unsigned char*, int) {
    // Takes no arguments, so the worker gets zeros, empty words and a count of 0, whatever was
    // typed after the command.
    linking_numbers_and_writhe(1, 1, 0, 0, "", "", 0);
    return 1;
}

int homfly_handler(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    homfly_command(argv[1], argv[2], argv[3], argc);
    return 1;
}

int gauss_handler(char argv[][kWordSize], int*, double*, unsigned char*, int argc) {
    gauss_command(argv[1], argv[2], argv[3], argv[4], argc);
    return 1;
}

int clwrithe_handler(char[][kWordSize], int*, double*, unsigned char*, int) {
    print_text("clwrithe is being implemented...\n");
    return 1;
}

int signature_handler(char[][kWordSize], int*, double*, unsigned char*, int) {
    report_message("not implemented yet!!!");
    return 1;
}

// The reset's part: the scratch arrays freed, the projection "z", the DT kind, Lk = Tw + Wr and
// alphabetic codes off, closed components required again.
void reset_crossing_state() {
    reset_crossing_finder();
    reset_code_settings();
}
// Kept apart from reset_crossing_state because the two join the reset at different steps.
void reset_crossing_flags() { crossings_need_closed = true; }

}  // namespace

void register_crossing_commands() {
    join_reset_place(RESET_STEP_1, reset_crossing_flags);
    join_reset_place(RESET_STEP_6, reset_crossing_state);
    register_command("crossing,crossings", crossing_handler, kOpenInClosedWorld);
    // The comma-separated names share one handler. The question form below repeats the list, so a
    // new alias belongs in both.
    register_command("lnknum,lnknumber,lnkn", lnknum_handler, kOpenInClosedWorld);
    register_question_form("lnknum,lnknumber,lnkn"); // "?" lists every pair's linking number
    register_command("dowker,dtcode", dowker_handler, kOpenInClosedWorld);
    register_command("writhe", writhe_handler, kOpenInClosedWorld);
    // The one registration here without kOpenInClosedWorld, so it takes register_command's
    // default.
    register_command("homfly,flypmoth,homfly-pt,homflypt", homfly_handler);
    register_command("gauss", gauss_handler, kOpenInClosedWorld);
    register_command("clwrithe", clwrithe_handler, kOpenInClosedWorld);
    register_command("signature,sig,sign", signature_handler, kOpenInClosedWorld);
}
