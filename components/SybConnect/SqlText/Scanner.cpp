// The scanner that finds the :name occurrences of a statement, and the
// occurrence list it fills.
//
// It reads the text as the server's lexer does wherever a quote or a colon
// can hide: 'strings' and "strings" (a doubled quote stays inside), [names]
// (no escape: the first ']' ends them), -- comments (to LF, CR or the end)
// and /* */ comments, which nest. A colon in any of these is text.
//
// Where servers are known to read the same characters differently (a comment
// opened inside a comment, "]]" after a bracketed name, a bare CR ending a
// -- comment), a value placed after that point could land outside its literal
// for some server. The statement is then refused at the first occurrence that
// follows, rather than guessed at; text before it is read the same by all.
#include "components/SybConnect/internal/SqlText.h"
#include "vcl/SysUtils.h"

namespace SybConnect {

namespace {

enum class TScanState { Plain, Name, SingleQuoted, DoubleQuoted, Bracketed, LineComment, BlockComment };

const char* ConstructName(TScanState state) {
    switch (state) {
    case TScanState::SingleQuoted: return "a quoted string";
    case TScanState::DoubleQuoted: return "a double-quoted string or name";
    case TScanState::Bracketed: return "a bracketed name";
    default: return "a comment";
    }
}

int Pos(size_t index) { return static_cast<int>(index + 1); }

} // namespace

void TSqlStatement::ParseSQL(vcl::TParams& Target, const std::string& Text) {
    // Built aside and committed at the end, so a failure leaves the previous
    // statement whole instead of a tail without its occurrences.
    std::vector<TParamMapping> mappings;
    std::string refusal;  // the first reason found, in text order
    auto refuse = [&](const std::string& why) {
        if (refusal.empty()) refusal = "The SQL text cannot be sent: " + why;
    };
    const size_t n = Text.size();
    TScanState state = TScanState::Plain;
    size_t segmentStart = 0;  // 0-based here; positions handed out are 1-based
    size_t nameStart = 0;
    size_t constructStart = 0;                  // the open quote, bracket or comment
    size_t constructColon = std::string::npos;  // its first ":name", if any
    int depth = 0;                              // of nested block comments
    size_t divergeAt = std::string::npos;
    const char* divergeWhat = "";
    auto next = [&](size_t i, char c) { return i + 1 < n && Text[i + 1] == c; };
    auto open = [&](TScanState s, size_t at) {
        state = s;
        constructStart = at;
        constructColon = std::string::npos;
    };
    auto noteColon = [&](size_t i) {
        if (Text[i] == ':' && constructColon == std::string::npos && i + 1 < n && IsParamNameChar(Text[i + 1]))
            constructColon = i;
    };
    auto diverge = [&](size_t at, const char* what) {
        if (divergeAt == std::string::npos) {
            divergeAt = at;
            divergeWhat = what;
        }
    };

    for (size_t i = 0; i < n; ++i) {
        const char c = Text[i];
        // Every C string on the way, FreeTDS's included, ends the statement
        // at a NUL: "delete t<NUL> where ..." would empty t.
        if (c == '\0') refuse(vcl::Format("it holds a NUL character at position %d", {Pos(i)}));
        switch (state) {
        case TScanState::Plain:
            if (c == '\'') {
                open(TScanState::SingleQuoted, i);
            } else if (c == '"') {
                open(TScanState::DoubleQuoted, i);
            } else if (c == '[') {
                open(TScanState::Bracketed, i);
            } else if (c == '-' && next(i, '-')) {
                open(TScanState::LineComment, i);
                ++i;
            } else if (c == '/' && next(i, '*')) {
                open(TScanState::BlockComment, i);
                depth = 1;
                ++i;
            } else if (c == ':') {
                nameStart = i + 1;
                state = TScanState::Name;
            }
            break;
        case TScanState::Name:
            if (IsParamNameChar(c)) break;
            if (i > nameStart) {
                const std::string name = Text.substr(nameStart, i - nameStart);
                if (divergeAt != std::string::npos)
                    refuse(vcl::Format("parameter :%s at position %d follows %s at position %d, which not every "
                                       "server reads the same way",
                                       {name, Pos(nameStart - 1), divergeWhat, Pos(divergeAt)}));
                std::string before = Text.substr(segmentStart, nameStart - 1 - segmentStart);
                segmentStart = i;
                vcl::TParam* item = Target.CreateParam(vcl::ftUnknown, name, vcl::ptUnknown);
                mappings.emplace_back(item, static_cast<int32_t>(nameStart + 1), std::move(before));
            }
            // The terminator is read again as plain text (it may be the next colon).
            --i;  // i >= nameStart >= 1
            state = TScanState::Plain;
            break;
        case TScanState::SingleQuoted:
        case TScanState::DoubleQuoted: {
            const char quote = state == TScanState::SingleQuoted ? '\'' : '"';
            if (c != quote)
                noteColon(i);
            else if (next(i, quote))
                ++i;  // a doubled quote stands for one; the string goes on
            else
                state = TScanState::Plain;
            break;
        }
        case TScanState::Bracketed:
            if (c == ']') {
                state = TScanState::Plain;
                // Some servers read "]]" as an escaped ']' inside the name.
                if (next(i, ']')) diverge(i, "\"]]\" after a bracketed name");
            } else {
                noteColon(i);
            }
            break;
        case TScanState::LineComment:
            if (c == '\n') {
                state = TScanState::Plain;
            } else if (c == '\r') {
                state = TScanState::Plain;
                // Some servers end the comment only at the line feed.
                if (!next(i, '\n')) diverge(i, "a carriage return ending a -- comment");
            }
            break;
        case TScanState::BlockComment:
            if (c == '*' && next(i, '/')) {
                ++i;
                if (--depth == 0) state = TScanState::Plain;
            } else if (c == '/' && next(i, '*')) {
                // Nested as the server nests it; some servers end at the first "*/".
                diverge(i, "a comment opened inside a comment");
                ++depth;
                ++i;
            } else {
                noteColon(i);
            }
            break;
        }
    }
    // A quote, bracket or comment that is never closed, with what reads like a
    // parameter inside it: that one would go out as it is, unreplaced.
    const bool unclosed = state == TScanState::SingleQuoted || state == TScanState::DoubleQuoted ||
                          state == TScanState::Bracketed || state == TScanState::BlockComment;
    if (unclosed && constructColon != std::string::npos) {
        size_t end = constructColon + 1;
        while (end < n && IsParamNameChar(Text[end])) ++end;
        refuse(vcl::Format(":%s at position %d stands in %s opened at position %d and never closed",
                           {Text.substr(constructColon + 1, end - constructColon - 1), Pos(constructColon),
                            ConstructName(state), Pos(constructStart)}));
    }
    std::string tail = Text.substr(segmentStart);

    ClearParams();
    FMappings = std::move(mappings);
    FTailText = std::move(tail);
    FRefusal = std::move(refusal);
}

void TSqlStatement::ClearParams() {
    FMappings.clear();
}

const TParamMapping& TSqlStatement::Occurrence(int Index) const {
    if (Index < 0 || Index >= OccurrenceCount())
        throw vcl::EListError(vcl::Format("List index out of bounds (%d)", {Index}));
    return FMappings[static_cast<size_t>(Index)];
}

} // namespace SybConnect
