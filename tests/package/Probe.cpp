// Application code inside a host that loaded the package library: built
// against the public headers and linked with the package, loaded by the host
// after it, so it runs on the package the host started.
#include <cstdio>
#include <exception>
#include <string>

#include "components/SybConnect.h"
#include "vcl/DB.h"
#include "vcl/DesignIntf.h"

namespace {

void Put(const std::string& text, char* out, int size) {
    if (size <= 0) return;
    std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
}

} // namespace

// Connects to server (host:port) as sa, opens a query with a parameter and
// writes its rows as "id name;" into out. 0 on success; else 1 and the message.
extern "C" __attribute__((visibility("default"))) int ProbeSelect(const char* server, char* out, int size) {
    try {
        SybConnect::TSybConnect conn(nullptr);
        conn.SetDatabaseName("Probe");
        conn.SetServerName(server);
        conn.SetUserName("sa");
        conn.SetPassword("");
        conn.SetDatabase("kestrel_sample");
        conn.SetLoginTimeout(10);
        SybConnect::TSybQuery query(nullptr);
        query.SetDatabaseName("Probe");
        query.GetSQL()->SetText("select id, name from customers where id <= :last order by id");
        query.ParamByName("last")->SetAsInteger(2);
        query.Open();
        std::string rows;
        for (query.First(); !query.Eof(); query.Next())
            rows += query.FieldByName("id")->AsString() + " " + query.FieldByName("name")->AsString() + ";";
        Put(rows, out, size);
        return 0;
    } catch (const std::exception& e) {
        Put(e.what(), out, size);
        return 1;
    }
}

// What the package's design-time registrations hold, read through the host
// class library's interfaces the package carries: the palette as
// "Page/Class;" in order, "|", then the component editors of a connection and a
// query and the editor of each one's About property (class names, "-" for
// none).
extern "C" __attribute__((visibility("default"))) int ProbeRegistrations(char* out, int size) {
    try {
        std::string text;
        for (const vcl::TPaletteEntry& e : vcl::RegisteredComponents())
            text += e.Page + "/" + e.ComponentClass.ClassName + ";";
        text += "|";
        SybConnect::TSybConnect conn(nullptr);
        SybConnect::TSybQuery query(nullptr);
        for (vcl::TComponent* c : {static_cast<vcl::TComponent*>(&conn), static_cast<vcl::TComponent*>(&query)}) {
            auto editor = vcl::GetComponentEditor(c, nullptr);
            text += "editor " + (editor ? vcl::ClassNameOf(*editor) : std::string("-"));
            auto about = vcl::GetPropertyEditor(typeid(SybConnect::TKestrelAbout*), {c}, "About", nullptr);
            text += " about " + (about ? vcl::ClassNameOf(*about) + " " + about->GetValue() : std::string("-"));
            text += ";";
        }
        Put(text, out, size);
        return 0;
    } catch (const std::exception& e) {
        Put(e.what(), out, size);
        return 1;
    }
}
