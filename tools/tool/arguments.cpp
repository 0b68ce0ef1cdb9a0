// A command's arguments: the table read, the help written from it, the values' readers.
#include "arguments.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/commandline.h"
#include "platform/platform.h"
#include "platform/scale.h"

// Turns a command's words into typed values by way of a table of options. Each builder near the
// end pairs a reader function with an untyped pointer to the caller's variable; readArguments
// finds the option for a word, gathers its values and calls that reader, which checks them and
// stores the result. printHelp writes its text from the same table. Refusals of an argument end
// here, in one line on stderr and exit status 2.
int badArgument(const command& c, const char* message, const char* argument) {
    if (c.program)
        std::fprintf(stderr, "%s: %s '%s' (see %s --help)\n", c.program, message, argument, c.program);
    else
        std::fprintf(stderr, "paperlantern-tool %s: %s '%s' (see paperlantern-tool %s --help)\n", c.name,
                     message, argument, c.name);
    return 2;
}

// The table read

static const option* optionNamed(const option* options, size_t count, const char* word) {
    // Names must match in full, so abbreviations are unknown arguments; of two equal names the
    // first wins.
    for (size_t i = 0; i < count; i++)
        if (!std::strcmp(options[i].name, word)) return &options[i];
    return nullptr;
}

// True means the command should run; false means it should end with status, after the help or a
// refusal. Options are stored as they are met, so those before a bad one have already changed
// their targets.
bool readArguments(const command& c, const option* options, size_t count, int argc, char** argv,
                   int& status) {
    // Looked for before anything else is read, so help wins over a bad argument earlier in the
    // line, and even where the word stands as another option's value.
    for (int i = 0; i < argc; i++)
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            printHelp(stdout, c, options, count);
            status = finishOutput(c.program ? c.program : "paperlantern-tool");
            return false;
        }
    // Set ahead of the loop, so every early return below carries the usage status.
    status = 2;
    for (int i = 0; i < argc; i++) {
        // --name=value gives a one-word value in the same word.
        std::string name = argv[i];
        const char* joined = nullptr;
        // The first equals sign splits, so a value may hold others: --module=a=b gives the name
        // --module and the value a=b.
        size_t equals = name.find('=');
        if (name.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            joined = argv[i] + equals + 1;
            name.resize(equals);
        }
        const option* o = optionNamed(options, count, name.c_str());
        if (!o) {
            badArgument(c, "unknown argument", argv[i]);
            return false;
        }
        if (joined) {
            // Only options that can take exactly one value may be joined; a pair's reader would
            // look for a second value beyond the single pointer passed below.
            if (o->words != oneValue && o->words != optionalValue) {
                std::string message =
                    name + (o->value ? std::string(" takes ") + o->value : " takes no value") + ", found";
                badArgument(c, message.c_str(), argv[i]);
                return false;
            }
            if (!o->read(c, *o, &joined)) return false;
            continue;
        }
        int words = o->words == oneValue ? 1 : o->words == twoValues ? 2 : 0;
        // An optional value is taken only if the next word doesn't begin with a dash; one that
        // does has to be joined with an equals sign.
        if (o->words == optionalValue && i + 1 < argc && argv[i + 1][0] != '-') words = 1;
        // With argc 3, an option at i = 2 that needs one value gives 3 >= 3 and is refused. With
        // words 0 this can't be true.
        if (i + words >= argc) {
            if (words == 1) {
                badArgument(c, "missing value after", o->name);
            } else {
                std::string message = std::string(o->name) + " takes " + o->value + ", found";
                // A pair that is cut short shows the one word that did follow, or none.
                badArgument(c, message.c_str(), i + 1 < argc ? argv[i + 1] : "none");
            }
            return false;
        }
        // Null tells the reader that no value came, which for an optional value is a valid case.
        const char* const* values = words ? argv + i + 1 : nullptr;
        if (!o->read(c, *o, values)) return false;
        // Steps over the values just used; the loop's own increment steps over the name.
        i += words;
    }
    status = 0;
    return true;
}

// The help written

static const int helpWidth = 100;   // the columns the help's lines keep within
// One very long label would otherwise push every option's text far to the right; longer labels are
// left out of the column's width.
static const int widestLabel = 22;  // option labels up to this long have their text beside them

static std::string labelOf(const option& o) {
    std::string label = o.name;
    if (o.value)
        label += std::string(" ") + (o.words == optionalValue ? "[" : "") + o.value +
                 (o.words == optionalValue ? "]" : "");
    return label;
}

void printHelp(FILE* out, const command& c, const option* options, size_t count) {
    std::fputs(c.usage, out);
    std::fprintf(out, "\n%s", c.about);
    // If the widest label that fits has 18 characters, the text begins at column 22.
    size_t column = 0;  // where every option's text begins: after the widest label that fits
    for (size_t i = 0; i < count; i++) {
        size_t width = labelOf(options[i]).size();
        if (width <= size_t(widestLabel)) column = std::max(column, width);
    }
    column += 4;  // two spaces before the label, two after it
    if (count) std::fprintf(out, "\n");
    for (size_t i = 0; i < count; i++) {
        std::string line = "  " + labelOf(options[i]) + "  ";
        // Pads short labels only; a label past the column keeps its length and its text starts two
        // spaces after it.
        line.resize(std::max(line.size(), column), ' ');
        // The words, wrapped: each line as full as the width allows, the next at the column.
        const char* p = options[i].help;
        bool first = true;
        while (*p) {
            const char* end = std::strchr(p, ' ');
            if (!end) end = p + std::strlen(p);
            size_t word = size_t(end - p);
            // The 1 is the space before the word. The first word on a line is put down however
            // long it is, so a word wider than the room left can't hold up the loop.
            if (!first && line.size() + 1 + word > size_t(helpWidth)) {
                std::fprintf(out, "%s\n", line.c_str());
                line.assign(column, ' ');
                first = true;
            }
            if (!first) line += ' ';
            line.append(p, word);
            first = false;
            p = *end ? end + 1 : end;
        }
        std::fprintf(out, "%s\n", line.c_str());
    }
    if (c.notes) std::fprintf(out, "\n%s", c.notes);
}

// The values read

bool readSeconds(const char* text, seconds& s) {
    if (!plainDecimal(text)) return false;
    std::string whole(text, std::strspn(text, "0123456789"));
    const char* point = text + whole.size();
    std::string fraction = *point == '.' ? point + 1 : "";
    // 007 becomes 7, and a whole part of zeros alone becomes empty: find_first_not_of then gives
    // npos, which min brings down to the full length.
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));  // leading zeros
    bool fractionZero = fraction.find_first_not_of('0') == std::string::npos;
    // With the leading zeros gone, four-digit strings compare as their numbers do. 3600 and
    // 3600.00 pass, 3600.01 doesn't, and no length of input can overflow.
    bool withinAnHour =
        whole.size() < 4 || (whole.size() == 4 && (whole < "3600" || (whole == "3600" && fractionZero)));
    if (!withinAnHour) return false;
    s.whole = whole;
    s.fraction = fraction;
    s.text = text;
    return true;
}

// Works on the digits because a double could land just below a whole frame. For 67.35 at 60 fps
// the digits 6735 give the product 4100 with carry 40; two whole digits put 41 after the carry,
// which makes frame 4041.
int frameAt(const seconds& s, int fps) {
    // floor(seconds × fps): every digit times fps, exactly, right to left with the carry; the point
    // stays where it was, so the product's whole part is what lies left of the fraction's digits.
    std::string digits = s.whole + s.fraction, product(digits.size(), '0');
    int carry = 0;
    for (size_t k = digits.size(); k-- > 0;) {
        int d = (digits[k] - '0') * fps + carry;
        product[k] = char('0' + d % 10);
        carry = d / 10;
    }
    // The carry is written even when it is 0, so stoi has a digit when the whole part is empty:
    // 0.5 at 60 fps leaves carry 30 and nothing after it, frame 30.
    std::string wholeProduct = std::to_string(carry) + product.substr(0, s.whole.size());
    return std::stoi(wholeProduct);  // at most 3600 × 240
}

// The options' readers

static bool setSwitch(const command&, const option& o, const char* const*) {
    *static_cast<int*>(o.target) = o.set;
    return true;
}

// The readers cast the target back from void*, so each must be paired with the type its builder
// took; the compiler can't check that here.
static bool setBool(const command&, const option& o, const char* const*) {
    *static_cast<bool*>(o.target) = true;
    return true;
}

// Keeps the pointer into the argument words without copying the text, so those words must outlive
// the target's use.
static bool setText(const command&, const option& o, const char* const* values) {
    *static_cast<const char**>(o.target) = values[0];
    return true;
}

static bool setPair(const command&, const option& o, const char* const* values) {
    auto* pair = static_cast<const char**>(o.target);
    pair[0] = values[0];
    pair[1] = values[1];
    return true;
}

static bool setWhole(const command& c, const option& o, const char* const* values) {
    // The bounds that are checked here are also the ones named in the message, so the two can't
    // drift apart.
    if (readWhole(values[0], int(o.low), int(o.high), *static_cast<int*>(o.target))) return true;
    std::string message = std::string(o.name) + " takes " + o.phrase + " from " + std::to_string(int(o.low)) +
                          " to " + std::to_string(int(o.high)) + ", found";
    badArgument(c, message.c_str(), values[0]);
    return false;
}

static bool badSeconds(const command& c, const option& o, const char* text) {
    std::string message = std::string(o.name) + " takes seconds from 0 to 3600 (like 67.35), found";
    badArgument(c, message.c_str(), text);
    return false;
}

// Parsed into a local first, so a refused value leaves the target as it was. Given twice, the
// later time replaces the earlier.
static bool setSeconds(const command& c, const option& o, const char* const* values) {
    seconds s;
    if (!readSeconds(values[0], s)) return badSeconds(c, o, values[0]);
    *static_cast<std::optional<seconds>*>(o.target) = s;
    return true;
}

static bool addSeconds(const command& c, const option& o, const char* const* values) {
    seconds s;
    if (!readSeconds(values[0], s)) return badSeconds(c, o, values[0]);
    // Times gather in the order given, unsorted and with repeats kept.
    static_cast<std::vector<seconds>*>(o.target)->push_back(s);
    return true;
}

// One of --size and --scale: a second is refused, whichever comes first.
static bool onlyOne(const command& c, const option& o, framesize& size) {
    // The name of the first option used doubles as the mark that a size was set. Repeating the
    // same option is therefore refused as well.
    if (!size.given) {
        size.given = o.name;
        return true;
    }
    std::string message = std::string(o.name) + " after " + size.given + ": give one of them, found";
    badArgument(c, message.c_str(), o.name);
    return false;
}

// A hook that gives the largest scale this machine can draw and, through limitedBy, what sets that
// limit. While it is null no size is refused on the GL's account.
float (*drawableScaleLimit)(const char** limitedBy) = nullptr;

// Whether this machine's GL draws the picture at the size's scale; false after the line naming the
// largest it draws (a machine without offscreen GL at all is left to the run to report).
static bool withinTheGl(const command& c, const option& o, const char* text, const framesize& size) {
    // Static, so that an answer of zero or more is kept and the hook isn't asked again; -1 stands
    // for not asked yet.
    static float largest = -1;
    static const char* limitedBy = "";
    if (!drawableScaleLimit || size.scale <= 1) return true;  // every GL the show runs on draws scale 1
    if (largest < 0) largest = drawableScaleLimit(&limitedBy);
    if (largest <= 0 || size.scale <= largest) return true;
    char message[300];
    // The largest scale turned into a frame size, so that the message also gives the limit in
    // pixels.
    int w = scaledLength(displayWidth, largest), h = scaledLength(displayHeight, largest);
    if (!std::strcmp(o.name, "--size"))
        std::snprintf(message, sizeof message,
                      "--size needs the picture at scale %g, more than this machine's GL draws (at most "
                      "scale %g, %d x %d: %s), found",
                      double(size.scale), double(largest), w, h, limitedBy);
    else
        std::snprintf(message, sizeof message,
                      "--scale takes at most %g on this machine (%d x %d: %s), found", double(largest), w, h,
                      limitedBy);
    badArgument(c, message, text);
    return false;
}

// The frame keeps exactly the size asked for and the scale is worked out to fit inside it, the
// reverse of setScale.
static bool setSize(const command& c, const option& o, const char* const* values) {
    framesize& size = *static_cast<framesize*>(o.target);
    if (!onlyOne(c, o, size)) return false;
    if (!readSize(values[0], size.width, size.height)) {
        badArgument(c, "--size takes WIDTHxHEIGHT, each 16 to 16384 (like 1440x1080), found", values[0]);
        return false;
    }
    // The scale that fills the frame; a hair less where rounding would overflow it.
    size.scale = fillingScale(size.width, size.height);
    // Both sides are tested with the same rounding that gives the picture its size; each pass
    // lowers the scale by one float step, the least change there is.
    while (scaledLength(displayWidth, size.scale) > size.width ||
           scaledLength(displayHeight, size.scale) > size.height)
        size.scale = std::nextafter(size.scale, 0.0f);
    return withinTheGl(c, o, values[0], size);
}

static bool setScale(const command& c, const option& o, const char* const* values) {
    framesize& size = *static_cast<framesize*>(o.target);
    if (!onlyOne(c, o, size)) return false;
    double s = 0;
    if (!readDecimal(values[0], 0.0625, 16, s)) {
        badArgument(c, "--scale takes a number from 0.0625 to 16 (like 1.40625), found", values[0]);
        return false;
    }
    // Here the scale is given and the frame follows from it, so the picture fills it without bars:
    // 1.40625 on 1024 x 768 gives 1440 x 1080.
    size.scale = float(s);
    size.width = scaledLength(displayWidth, size.scale);
    size.height = scaledLength(displayHeight, size.scale);
    return withinTheGl(c, o, values[0], size);
}

// The options

static option optionOf(const char* name, const char* value, const char* help, optionreader read, void* target,
                       optionwords words) {
    // Sets the fields that every option has; bounds, phrase and switch value are filled in
    // afterwards by the builders that need them.
    option o = {name, value, help, read, target};
    o.words = words;
    return o;
}

// The int form stores a chosen value, so several switches can share one target and the last one on
// the line wins.
option switchOption(const char* name, const char* help, int& target, int set) {
    option o = optionOf(name, nullptr, help, setSwitch, &target, noValue);
    o.set = set;
    return o;
}

option switchOption(const char* name, const char* help, bool& target) {
    return optionOf(name, nullptr, help, setBool, &target, noValue);
}

option textOption(const char* name, const char* value, const char* help, const char*& target) {
    return optionOf(name, value, help, setText, &target, oneValue);
}

// Taking the array by reference makes the compiler insist on exactly two elements, which setPair
// writes.
option pairOption(const char* name, const char* value, const char* help, const char* (&target)[2]) {
    return optionOf(name, value, help, setPair, target, twoValues);
}

// The phrase goes between "takes" and the range in the message, so it has to read well there.
option wholeOption(const char* name, const char* value, const char* help, int& target, int low, int high,
                   const char* phrase) {
    option o = optionOf(name, value, help, setWhole, &target, oneValue);
    o.low = low;
    o.high = high;
    o.phrase = phrase;
    return o;
}

// The target is written only when the option is given, so an empty optional tells the caller that
// it was absent.
option secondsOption(const char* name, const char* value, const char* help, std::optional<seconds>& target) {
    return optionOf(name, value, help, setSeconds, &target, oneValue);
}

// The same option name may be given many times with this form, each adding a time, where the
// optional form keeps one.
option secondsOption(const char* name, const char* value, const char* help, std::vector<seconds>& target) {
    return optionOf(name, value, help, addSeconds, &target, oneValue);
}

option moduleOption(const char*& module, const char* help) {
    return textOption("--module", "PATH", help, module);
}

// Must be given the same framesize as scaleOption where a command offers both, since the refusal
// of a second one rests on the field they share.
option sizeOption(framesize& size) {
    return optionOf(
        "--size", "WxH",
        "frames of W x H pixels, 16 to 16384 each (default 1024x768): the show drawn at the scale "
        "that fills them, letterboxed on black where they are not 4:3, as large as this machine's GL "
        "draws (a larger one is refused with the limit)",
        setSize, &size, oneValue);
}

option scaleOption(framesize& size) {
    return optionOf("--scale", "S",
                    "the show drawn at S times 1024 x 768 (0.0625 to 16, and no more than this machine's GL "
                    "draws), frames of that size",
                    setScale, &size, oneValue);
}

// Stores 0 when given and otherwise leaves the caller's starting value alone.
option multisampleOption(int& multisample) {
    return switchOption("--no-multisample",
                        "no smoothing of edges (from scale 1.5 on the show has 4 samples per pixel where the "
                        "GL offers them)",
                        multisample, 0);
}

// The module

std::string modulePath(const char* given) { return given ? std::string(given) : bundleModulePath(); }

// The status tells whose module failed: 2 for a path given on the command line, as for any bad
// argument, and 1 for the bundle's own, where the command line wasn't at fault.
int refuseModule(const command& c, const char* given, const std::string& path, const char* why) {
    if (given) {
        std::string message = std::string("--module cannot be played (") + why + "):";
        return badArgument(c, message.c_str(), given);
    }
    std::fprintf(stderr, "paperlantern-tool %s: the bundle's module %s cannot be played (%s)\n", c.name,
                 path.c_str(), why);
    return 1;
}
