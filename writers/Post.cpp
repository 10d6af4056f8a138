#include "writers/Post.h"

#include <cctype>
#include <cstdlib>
#include <iterator>
#include <algorithm>

#include "base/NumberFormat.h"
#include "base/Text.h"
#include "writers/GcodeDialects.h"

namespace grovanta {

namespace {

constexpr size_t kLargestPost = 64 * 1024;
constexpr size_t kLongestLine = 200;
constexpr size_t kMostBlockLines = 100;

std::string Upper(std::string s)
{
    for (char& c : s) c = char(std::toupper((unsigned char)c));
    return s;
}

// The words of a G-code line: a letter and its number each ("G53", "Z0").
std::vector<std::string> GcodeWords(const std::string& line)
{
    std::vector<std::string> words;
    const std::string up = Upper(line);
    for (size_t i = 0; i < up.size();) {
        if (!std::isalpha((unsigned char)up[i])) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < up.size() && (std::isdigit((unsigned char)up[j]) || up[j] == '.' || up[j] == '-' || up[j] == '+' ||
                                 up[j] == ' '))
            ++j;
        std::string w;
        for (size_t k = i; k < j; ++k)
            if (up[k] != ' ') w += up[k];
        words.push_back(w);
        i = j;
    }
    return words;
}

// What a line of a start or end block may not do: move the machine, or
// run the spindle (the program does those itself).
Status CheckBlockLine(const std::string& text, PostLanguage language)
{
    // (Placeholders are the program's values, no words.)
    std::string line = text;
    for (size_t at = line.find('{'); at != std::string::npos; at = line.find('{', at))
        line.replace(at, line.find('}', at) - at + 1, " ");
    if (language == PostLanguage::OpenSbp) {
        std::string command = Upper(line.substr(0, line.find_first_of(" ,")));
        static const char* const kMoving[] = {"M2", "M3", "M4", "M5", "MX", "MY", "MZ", "MH", "J2", "J3", "J4", "J5",
                                              "JX", "JY", "JZ", "JH", "CG", "CR", "C6", "C7"};
        for (const char* m : kMoving)
            if (command == m) return Status::Failure("\"" + command + "\" moves the machine or runs the spindle");
        return {};
    }
    if (line.find_first_of("()") != std::string::npos)
        return Status::Failure("a start or end line holds no comment: the post's note is for the machinist");
    for (const std::string& w : GcodeWords(line)) {
        const char letter = w[0];
        if (letter == 'X' || letter == 'Y' || letter == 'Z' || letter == 'I' || letter == 'J' || letter == 'K')
            return Status::Failure("\"" + w + "\" moves the machine; the post's retract is the one move it may add");
        if (letter == 'G') {
            const std::string n = w.substr(1);
            if (n == "0" || n == "00" || n == "1" || n == "01" || n == "2" || n == "02" || n == "3" || n == "03" ||
                n == "28" || n == "30" || n.rfind("38", 0) == 0)
                return Status::Failure("\"" + w + "\" moves the machine");
        }
        if (letter == 'M' && (w == "M3" || w == "M03" || w == "M4" || w == "M04"))
            return Status::Failure("\"" + w + "\" starts the spindle, which the program does itself");
    }
    return {};
}

Status CheckPlaceholders(const std::string& line, bool tool = false)
{
    for (size_t at = line.find('{'); at != std::string::npos; at = line.find('{', at + 1)) {
        const size_t end = line.find('}', at);
        if (end == std::string::npos) return Status::Failure("a \"{\" without its \"}\"");
        const std::string name = line.substr(at + 1, end - at - 1);
        if (name == "tool" && !tool) return Status::Failure("\"{tool}\" is a placeholder of the tool-change lines only");
        if (name != "units" && name != "other-units" && name != "tolerance" && name != "tool")
            return Status::Failure("\"{" + name +
                                   "}\" is no placeholder (known: {units}, {other-units}, {tolerance}; {tool} in tool-change lines)");
    }
    return {};
}

} // namespace

std::span<const char* const> ProgramExtensions()
{
    // (A save removes an earlier save's programs under any of them: a
    // name of a set's own.)
    static constexpr const char* kExtensions[] = {".nc", ".ngc", ".tap", ".gcode", ".cnc", ".sbp"};
    return kExtensions;
}

std::vector<std::string> Post::Lines(const std::vector<std::string>& block, Unit unit, double tolerance, int tool) const
{
    const bool mm = unit == Unit::Millimetre;
    const bool sbp = Language == PostLanguage::OpenSbp;
    const std::string units = sbp ? (mm ? "1" : "0") : (mm ? "G21" : "G20");
    const std::string other = sbp ? (mm ? "0" : "1") : (mm ? "G20" : "G21");
    std::string number;
    AppendDecimal(number, tolerance, FactsOf(unit).ProgramDecimals);
    const std::string toolNumber = std::to_string(tool);
    std::vector<std::string> out;
    for (std::string line : block) {
        for (const auto& [name, value] :
             {std::pair<const char*, const std::string&>{"{units}", units}, {"{other-units}", other}, {"{tolerance}", number},
              {"{tool}", toolNumber}})
            for (size_t at = line.find(name); at != std::string::npos; at = line.find(name, at + value.size()))
                line.replace(at, std::string(name).size(), value);
        out.push_back(line);
    }
    return out;
}

std::string Post::SetsAndKeeps(Unit unit, double tolerance) const
{
    if (Language == PostLanguage::OpenSbp)
        return "absolute moves (SA), speeds in units per second; keeps the operator's zero, checks the control's unit";
    bool workOffset = false, toolLength = false;
    std::string sets;
    for (const std::string& line : Lines(Start, unit, tolerance)) {
        sets += (sets.empty() ? "" : " ") + Trimmed(line);
        for (const std::string& w : GcodeWords(line)) {
            if (w.rfind("G5", 0) == 0 && w.size() >= 3 && w[2] >= '4' && w[2] <= '9') workOffset = true;
            if (w.rfind("G43", 0) == 0 || w == "G49") toolLength = true;
        }
    }
    std::string keeps;
    if (!workOffset) keeps = "the work offset";
    if (!toolLength) keeps += std::string(keeps.empty() ? "" : " and ") + "the tool-length offset";
    return "sets " + sets + (keeps.empty() ? std::string() : "; keeps " + keeps + " the operator set") +
           (Retract.empty() ? std::string()
                            : "; rises to the machine's top first and last (" + Retract + "): home the machine first");
}

Result<Post> ParsePost(const std::string& text)
{
    if (text.size() > kLargestPost) return Status::Failure("a post is at most 64 KiB");
    Post p;
    bool named = false, extension = false, lineEnd = false;
    // (The blocks are checked once the language is known, wherever it stands.)
    struct BlockLine {
        int Number;
        std::string Value;
    };
    std::vector<BlockLine> blockLines;
    auto fail = [](const std::string& why) { return Status::Failure(why); };
    auto printable = [](const std::string& raw) -> Status {
        if (raw.size() > kLongestLine)
            return Status::Failure("longer than " + std::to_string(kLongestLine) + " characters");
        for (unsigned char c : raw)
            if ((c < 0x20 && c != '\t' && c != '\r') || c >= 0x7f)
                return Status::Failure("a character that is not printable ASCII");
        return {};
    };
    auto take = [&](int number, const std::string& key, const std::string& value) -> Status {
        auto yesNo = [&](bool& flag) -> Status {
            if (value == "yes") flag = true;
            else if (value == "no") flag = false;
            else return fail(key + " is \"yes\" or \"no\", not \"" + value + "\"");
            return {};
        };
        if (key == "name") {
            if (value.empty()) return fail("the name is empty");
            p.Name = value, named = true;
        } else if (key == "language") {
            if (value == "gcode") p.Language = PostLanguage::Gcode;
            else if (value == "opensbp") p.Language = PostLanguage::OpenSbp;
            else return fail("the language is \"gcode\" or \"opensbp\", not \"" + value + "\"");
            if (!extension) p.Extension = p.Language == PostLanguage::OpenSbp ? ".sbp" : ".nc";
            if (!lineEnd) p.CrLf = p.Language == PostLanguage::OpenSbp;
        } else if (key == "extension") {
            bool good = false;
            for (const char* known : ProgramExtensions()) good = good || value == known;
            if (!good) {
                std::string list;
                for (const char* known : ProgramExtensions()) list += std::string(list.empty() ? "" : ", ") + known;
                return fail("the extension is one that programs have (" + list + "), not \"" + value + "\"");
            }
            p.Extension = value, extension = true;
        } else if (key == "arcs") {
            return yesNo(p.Arcs);
        } else if (key == "dwell") {
            if (value == "seconds") p.DwellInMilliseconds = false;
            else if (value == "milliseconds") p.DwellInMilliseconds = true;
            else return fail("the dwell is in \"seconds\" or \"milliseconds\", not \"" + value + "\"");
        } else if (key == "line-end") {
            if (value == "lf") p.CrLf = false;
            else if (value == "crlf") p.CrLf = true;
            else return fail("the line end is \"lf\" or \"crlf\", not \"" + value + "\"");
            lineEnd = true;
        } else if (key == "note") {
            if (value.find_first_of("()") != std::string::npos) return fail("the note holds no parentheses");
            p.Note = value;
        } else if (key == "start" || key == "end" || key == "tool-change") {
            std::vector<std::string>& block = key == "start" ? p.Start : key == "end" ? p.End : p.ToolChange;
            if (block.size() >= kMostBlockLines) return fail("more than 100 " + key + " lines");
            if (value.empty()) return fail("an empty " + key + " line");
            if (Status placeholders = CheckPlaceholders(value, key == "tool-change"); !placeholders) return placeholders;
            blockLines.push_back({number, value});
            block.push_back(value);
        } else if (key == "retract") {
            const std::vector<std::string> words = GcodeWords(value);
            if (words != std::vector<std::string>{"G53", "G0", "Z0"} && words != std::vector<std::string>{"G53", "G00", "Z0"})
                return fail("the retract is a move to the machine's top, \"G53 G0 Z0\", not \"" + value + "\"");
            p.Retract = value;
        } else {
            return fail("\"" + key +
                        "\" is no setting of a post (known: name, language, extension, arcs, dwell, line-end, note, "
                        "start, end, tool-change, retract)");
        }
        return {};
    };
    if (const Status read = ForEachSetting(text, printable, take); !read) return read;
    for (const BlockLine& b : blockLines)
        if (Status usable = CheckBlockLine(b.Value, p.Language); !usable)
            return Status::Failure("line " + std::to_string(b.Number) + ": " + usable.Error());
    if (!named) return Status::Failure("the post has no \"name:\" line");
    if (p.End.empty()) return Status::Failure("the post has no \"end:\" line: a program must end (M30, or END)");
    if (p.Language == PostLanguage::OpenSbp && !p.Retract.empty())
        return Status::Failure("an OpenSBP post has no G-code retract: \"" + p.Retract + "\"");
    if (p.Language == PostLanguage::Gcode) {
        bool units = false;
        for (const std::string& l : p.Start) units = units || l.find("{units}") != std::string::npos;
        if (!units) return Status::Failure("the post's start block does not set the unit: a start line with {units}");
    }
    return p;
}

Result<Post> LoadPost(const std::string& path, std::string* text)
{
    Result<std::string> read = ReadSmallFile(path, kLargestPost);
    if (!read) return Status::Failure("the post \"" + Shortened(path) + "\": " + read.Error());
    Result<Post> p = ParsePost(read.Value());
    if (!p) return Status::Failure("the post \"" + Shortened(path) + "\": " + p.Error());
    if (text != nullptr) *text = std::move(read.Value());
    return p;
}

Post BuiltInPost(GcodeDialect d)
{
    // (A few lines, read when a program is written; the tests read every one.)
    Result<Post> p = ParsePost(DialectOf(d).PostText);
    if (!p) std::abort();
    return p.Value();
}

} // namespace grovanta
