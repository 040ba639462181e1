// Loading and saving components as form files, in either form.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "vcl/Classes/FormFile.h"
#include "vcl/SysUtils.h"

namespace vcl {

namespace {

int LineOf(const TFormLineMap& lines, int64_t offset) {
    auto it = std::upper_bound(lines.begin(), lines.end(), offset,
                               [](int64_t o, const std::pair<int64_t, int>& e) { return o < e.first; });
    return it == lines.begin() ? 1 : std::prev(it)->second;
}

} // namespace

// The text is first converted to the binary form, recording which line each binary offset came
// from. The bytes are then placed in a memory stream rewound to 0, so the reader meets the
// signature first.
TComponent* ReadComponentText(const std::string& Text, TComponent* Root) {
    TFormLineMap lines;
    const std::string binary = ObjectTextToBinary(Text, &lines);
    TMemoryStream stream;
    stream.WriteBuffer(binary.data(), static_cast<int64_t>(binary.size()));
    stream.SetPosition(0);
    try {
        return TReader(stream).ReadRootComponent(Root);
    } catch (const EFormError& e) {
        // The reader sees the binary form; the user wrote the text.
        throw EFormError(e.Reason(), e.Offset(), LineOf(lines, e.Offset()));
    }
}

TComponent* ReadComponentBinary(TStream& Stream, TComponent* Root) { return TReader(Stream).ReadRootComponent(Root); }

TComponent* ReadComponentFile(const std::string& FileName, TComponent* Root) {
    std::ifstream in(FileName, std::ios::binary);
    if (!in) throw EReadError(Format("Cannot open file %s", {FileName}));
    std::ostringstream content;
    content << in.rdbuf();
    const std::string data = content.str();
    // Only the four signature bytes decide the form; any other content, including an empty file,
    // is parsed as text.
    if (data.size() >= 4 && std::memcmp(data.data(), "TPF0", 4) == 0) {
        TMemoryStream stream;
        stream.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
        stream.SetPosition(0);
        return ReadComponentBinary(stream, Root);
    }
    // A byte-order mark some editors put in front of text.
    if (data.rfind("\xEF\xBB\xBF", 0) == 0) return ReadComponentText(data.substr(3), Root);
    return ReadComponentText(data, Root);
}

void WriteComponentBinary(TStream& Stream, TComponent* Root, TComponent* Ancestor) {
    TWriter(Stream).WriteDescendent(Root, Ancestor);
}

std::string WriteComponentText(TComponent* Root, TComponent* Ancestor) {
    TMemoryStream stream;
    WriteComponentBinary(stream, Root, Ancestor);
    // The stream's bytes are copied into a string of the same size. The memcpy is skipped when the
    // stream is empty, so Memory() is never touched then.
    std::string binary(static_cast<size_t>(stream.Size()), '\0');
    if (!binary.empty()) std::memcpy(binary.data(), stream.Memory(), binary.size());
    return ObjectBinaryToText(binary);
}

void WriteComponentFile(const std::string& FileName, TComponent* Root, bool Binary) {
    std::string data;
    if (Binary) {
        TMemoryStream stream;
        WriteComponentBinary(stream, Root);
        data.assign(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
    } else {
        data = WriteComponentText(Root);
    }
    // Written beside the file and renamed over it: an old file stays whole.
    const std::string temp = FileName + ".tmp";
    {
        // Truncation overwrites a temporary file left by an earlier failed write. The stream is
        // closed before checking it, so failures while flushing buffered data are also caught.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        out.close();
        if (!out) {
            std::remove(temp.c_str());
            throw EWriteError(Format("Cannot write file %s", {FileName}));
        }
    }
    // When the rename fails, the temporary file is deleted so no stray copy stays beside the
    // target, and the error names the target file rather than the temporary one.
    if (std::rename(temp.c_str(), FileName.c_str()) != 0) {
        std::remove(temp.c_str());
        throw EWriteError(Format("Cannot write file %s", {FileName}));
    }
}

} // namespace vcl
