// Parameters of a language request to the variables of its batch. Named
// parameters bind by name. Unnamed ones bind by position: the k-th unnamed
// parameter to the k-th variable of the text in order of first appearance,
// where the variables are the @names outside strings and comments, compared
// without case, leaving out @@globals, names the batch declares itself, names
// inside a create procedure and names a named parameter already binds.
// Unnamed parameters beyond the last such variable bind to nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sandbox/engine/Executor.h"
#include "sandbox/tds/Decode.h"

namespace sandbox::engine {

// The variables unnamed parameters bind to, in binding order. `named` are the
// names the request's named parameters already bind.
std::vector<std::string> PositionalTargets(std::string_view batch, const std::vector<std::string>& named = {});

// The batch's variables from the request's parameters.
Variables BindLanguageParams(std::string_view batch, std::vector<tds::ClientParam> params);

}  // namespace sandbox::engine
