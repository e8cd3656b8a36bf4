// The command language's shared types: the argument record every handler receives, the
// executor's entry points and the command registry.
#pragma once
#include <cstdio>
#include <string>

constexpr int kMaxWords = 54;      // slots in the argument record, slot 0 the command word
constexpr int kWordSize = 260;     // bytes per slot; a word holds at most 258 characters
constexpr int kMaxInputLine = 547; // characters read per input line

enum ArgType : unsigned char {
    ARG_REAL = 1,
    ARG_INT = 2,
    ARG_TEXT = 4,
    ARG_BAD_NUMBER = 64, // a number too large for a double: reported, and the line is not run
    ARG_BAD_RANDOM = 128,
};

// The program-wide argument record. arg_int/arg_double/arg_type entry i belongs to word i+1.
struct CommandArgs {
    char arg_text[kMaxWords][kWordSize];
    int arg_int[kMaxWords];
    double arg_double[kMaxWords];
    unsigned char arg_type[kMaxWords];
    int arg_count;
};
extern CommandArgs command_args;

typedef int (*CommandHandler)(char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);

// Executor (executor.cpp).
int execute_command_line(char* line);
int execute_command_line(const char* line); // runs a private copy of the text
int run_command_line(char* line);
int execute_command_silently(const char* line);
int execute_formatted_command(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int read_commands_from_stdin();
// Reads one line of at most size - 1 characters (its newline included) into buffer: 1 for a line,
// -1 at the end of the stream. A longer line is read to its end and refused whole (0, after the
// message): no piece of it may run as a line of its own.
int read_whole_line(FILE* stream, char* buffer, int size);
// The one message of a line refused whole for its length (more than `most' characters).
void report_line_too_long(int most);
int strip_line_end(char* s);
bool match_abbrev(const char* word, const char* keyword);
bool match_abbrev_nocase(const char* word, const char* keyword);
bool match_abbrev_min(const char* word, const char* keyword, int n);
bool match_abbrev_warn(const char* word, const char* keyword);
// Word k of a handler's argument record (0 the command word), or "" beyond the words given.
inline const char* argument_word(char argv[][kWordSize], int k, int argc) { return k >= 0 && k <= argc ? argv[k] : ""; }
// What the executor asks of the layers above: a script link that takes whole lines (a line mode),
// the colour reader for "background" values, and the knot memory's notice of a typed line. They are
// installed at start-up; until then line mode is off, a background word is not read as a colour and
// a typed line arms no undo snapshot.
struct ExecutorHooks {
    bool (*line_mode_on)();                        // every line goes to run_line instead
    void (*run_line)(const char* line);
    bool (*parse_colour)(char* spec, unsigned int* packed);
    void (*typed_line_read)();                     // the user's typed line may store one undo snapshot
};
// Replaces the whole table (once at start-up; tests put back what they change).
void install_executor_hooks(const ExecutorHooks& hooks);
const ExecutorHooks& executor_hooks();
extern int echo_commands;
// Lines the program runs for its own work (start-up settings, its helper scripts, the lines whose
// output a script captures) are not the user's: none is echoed while one of these lives.
struct EchoSuspended {
    int saved = echo_commands;
    EchoSuspended() { echo_commands = 0; }
    ~EchoSuspended() { echo_commands = saved; }
    EchoSuspended(const EchoSuspended&) = delete;
    EchoSuspended& operator=(const EchoSuspended&) = delete;
};
// While above 0 (a timed line runs) lines go to the command language, never to a line mode; the
// closed world never reaches a line mode either.
extern int line_mode_held;
struct LineModeHold {
    LineModeHold() { line_mode_held++; }
    ~LineModeHold() { line_mode_held--; }
    LineModeHold(const LineModeHold&) = delete;
    LineModeHold& operator=(const LineModeHold&) = delete;
};
extern int non_ascii_line_count;
extern int repeat_enabled;

// Argument values (argument_values.cpp).
unsigned char parse_argument_value(const char* word, int* ival, double* dval);
// The same for a word in a writable 260-byte argument slot: a \E word is rewritten in place there.
unsigned char parse_argument_slot(char* slot, int* ival, double* dval);
// Reads a leading decimal integer as "%d" does (blanks, sign, digits), clamped to the int range;
// false, with *out unchanged, when there is none.
bool read_leading_int(const char* s, int* out);

// Registry and dispatch (registry.cpp).
// Whether a command may run in the closed world (core/closed_world.h). A command is closed there
// unless its registration opens it; open only what changes nothing but the knot, the view or plain
// numbers. An open command names its forms that must stay closed: `refused_words' lists, split at
// "|", first argument words refused in any abbreviation or extension (a sub-keyword that stores a
// command line, program, path or file name, writes a file, runs a program, binds a key, schedules
// a command, changes a search path, or reaches a script interpreter or loaded code);
// `refused_form', when given, answers the refused form of a whole line (its text for the message)
// or null.
struct ClosedWorldRule {
    bool open;
    const char* refused_words;
    const char* (*refused_form)(char argv[][kWordSize], int argc);
};
constexpr ClosedWorldRule kClosedInClosedWorld{false, nullptr, nullptr};
constexpr ClosedWorldRule kOpenInClosedWorld{true, nullptr, nullptr};
inline constexpr ClosedWorldRule open_except(const char* refused_words,
                                             const char* (*refused_form)(char[][kWordSize], int) = nullptr) {
    return ClosedWorldRule{true, refused_words, refused_form};
}
void register_command(const char* list, CommandHandler handler, ClosedWorldRule rule = kClosedInClosedWorld);
// The listed commands (registered before) define their own lone "?" form: it reaches their
// handler instead of the general help.
void register_question_form(const char* list);
int dispatch_command(char* line, char argv[][kWordSize], int* ints, double* doubles, unsigned char* types, int argc);
bool lookup_and_call_command(const char* word, char argv[][kWordSize], int* ints, double* doubles,
                             unsigned char* types, int argc);
bool command_exists(const char* word);
// The whole registration list of a word ("exit,quit,stop"), "" when the word is not registered.
std::string command_synonyms(const char* word);
// A command's help page ("WORD ?" and "help WORD"): shown by the one help reader, installed from
// above at registration.
typedef void (*CommandHelpReader)(const char* word);
// Installs the reader and returns the one it replaces (tests put it back).
CommandHelpReader install_command_help(CommandHelpReader show);
extern int command_result;
extern int registration_count;
// How many command words the dispatcher has refused as unknown since start-up.
extern int unknown_command_refusals;
void set_last_button_name(const char* name);
