// The dialogs' form files as the library carries them (generated at build
// time from design/*.dfm).
#pragma once

extern const char KestrelAboutFrmFormText[];
extern const char SybConnectPropertyFrmFormText[];
