// A published property's value as the property list shows it, and the typed
// text applied back to it.
#pragma once

#include <string>

#include "vcl/Classes.h"

namespace KestrelDesigner {

// The value as text: integers in decimal, Booleans and enumerations by name,
// sets as [a, b], component references by the referred component's name,
// events by the handler name stored for them, a string list (SQL) as its
// lines joined by \n (a backslash in a line shows as \\), other objects as
// (TClassName).
std::string PropertyText(vcl::TPersistent& Instance, const vcl::TPropInfo& Prop);

// Whether typed text can be applied to the property at all (objects other
// than string lists, collections and custom values cannot; events only on a
// component being designed, where they take a handler's name).
bool PropertyTypable(vcl::TPersistent& Instance, const vcl::TPropInfo& Prop);

// Sets the property from typed text. Enumerations, sets and Booleans take
// their names (ASCII case does not matter); a component reference takes the
// name of a component Root owns, or nothing to clear it. Raises vcl::Exception
// naming the text and the property when the text does not fit; the property
// keeps its value then.
void SetPropertyText(vcl::TComponent& Root, vcl::TPersistent& Instance, const vcl::TPropInfo& Prop,
                     const std::string& Text);

// A name for a new component of that class that no component of Root has:
// the class name without its leading T and a number (TSybConnect ->
// SybConnect1, SybConnect2, ...).
std::string NewComponentName(const vcl::TComponent& Root, const std::string& ClassName);

} // namespace KestrelDesigner
