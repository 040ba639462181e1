// Form files: the text form of a stored component
//
//   object Module1: TDataModule
//     object Query1: TSybQuery
//       SQL.Strings = (
//         'select * from t where id = :id')
//       Active = True
//     end
//   end
//
// and its conversions to and from the binary form (see Filer.h), and the
// loading and saving of whole components in either form.
//
// Text syntax: `Path = value` per property; integers (decimal, or $hex),
// floats with "." (a suffix S, C or D marks a single, currency or date
// value), strings in single quotes with '' for a quote and #nn for any byte,
// joined by + across lines; identifiers (enumeration values, True, False,
// nil, Null, component and handler names); sets [a, b]; lists ( ... );
// collections < item ... end >; binary data { hex }.
//
// Faults raise EFormError: the text conversions and text loading name the line,
// the binary ones the byte offset.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "vcl/Classes/Filer.h"

namespace vcl {

// Binary offset -> the line of the text it came from, in increasing offsets.
using TFormLineMap = std::vector<std::pair<int64_t, int>>;

// The binary form from the input's position to its text form, appended to
// the output.
void ObjectBinaryToText(TStream& Input, TStream& Output);
std::string ObjectBinaryToText(const std::string& Binary);
// The text form (the whole input from its position) to its binary form.
void ObjectTextToBinary(TStream& Input, TStream& Output);
std::string ObjectTextToBinary(const std::string& Text, TFormLineMap* Lines = nullptr);

// Reads a form into Root, or with Root null into a new root of the class the
// form names (registered); returns the root. See TReader for what happens on
// a fault.
TComponent* ReadComponentText(const std::string& Text, TComponent* Root);
TComponent* ReadComponentBinary(TStream& Stream, TComponent* Root);
// Either form, told by the binary signature.
TComponent* ReadComponentFile(const std::string& FileName, TComponent* Root);

std::string WriteComponentText(TComponent* Root, TComponent* Ancestor = nullptr);
void WriteComponentBinary(TStream& Stream, TComponent* Root, TComponent* Ancestor = nullptr);
// Writes the text form (or the binary form) to a file, replacing it only
// once the whole form was written.
void WriteComponentFile(const std::string& FileName, TComponent* Root, bool Binary = false);

} // namespace vcl
