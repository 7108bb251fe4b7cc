/*
 * Turns the client's settings, users, arrays and maps into values that a test can set up or
 * compare in one line. The Render functions build on one another: a map entry goes through
 * RenderAny, which may call RenderUser, and wide text ends up in Utf8. A null pointer renders as
 * "null", while an empty array or map renders as "[0]", so a test can tell the two apart. The
 * functions keep no state and only read what they are given.
 */
#pragma once
// Small helpers shared by the web-service tests.
#include <string>

#include "WebserviceClient.h"

/// The build's defaults with a time-out short enough for tests of silence.
inline WebserviceSettings TestSettings(int timeoutMs = 10000) {
    WebserviceSettings s = WebserviceSettings::Defaults();
    s.timeoutMs = timeoutMs;
    return s;
}

// Takes each wchar_t as one whole code point, as on Linux, where it has 32 bits. U+20AC falls in
// the three-byte branch and gives E2 82 AC.
inline std::string Utf8(const std::wstring& text) {
    std::string out;
    for (wchar_t wc : text) {
        const auto c = static_cast<unsigned long>(wc);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

inline std::string Text(const std::wstring* text) { return text ? Utf8(*text) : "null"; }

/// "username/age/gender/name" of a user, or "null".
inline std::string RenderUser(const ns2__TalvixUser* u) {
    if (!u) return "null";
    std::string s = Text(u->username) + "/" + std::to_string(u->age) + "/" + std::to_string(u->gender) + "/" + Text(u->name);
    // The extra part appears only when there is text in it, so plain users keep the short form.
    if (u->__item && *u->__item) s += "|" + std::string(u->__item);
    return s;
}

/// "[size] entry,entry" of a user array, or "null".
inline std::string RenderUsers(const ArrayOfTalvixUser* a) {
    if (!a) return "null";
    std::string s = "[" + std::to_string(a->__size) + "]";
    // The first entry follows a space and later ones a comma: users a and b give "[2] a,b". An
    // empty slot prints as "null" and still counts in the size.
    for (int i = 0; i < a->__size; ++i) s += (i ? "," : " ") + (a->__ptr[i] ? Text(a->__ptr[i]->username) : "null");
    return s;
}

inline std::string RenderStrings(const ArrayOf_USCORExsd_USCOREstring* a) {
    if (!a) return "null";
    std::string s = "[" + std::to_string(a->__size) + "]";
    for (int i = 0; i < a->__size; ++i) s += (i ? "," : " ") + Utf8(a->__ptr[i]);
    return s;
}

/// A map value by its class: int:42, string:x, bool:true, user:..., any:<literal>.
inline std::string RenderAny(const xsd__anyType* v) {
    if (!v) return "null";
    // The pointer has the base type, so the tag comes from the object's runtime class. The
    // untagged literal must stay last as the fallback.
    if (auto* i = dynamic_cast<const xsd__int*>(v)) return "int:" + std::to_string(i->__item);
    if (auto* s = dynamic_cast<const xsd__string*>(v)) return "string:" + Utf8(s->__item);
    if (auto* b = dynamic_cast<const xsd__boolean*>(v)) return std::string("bool:") + (b->__item ? "true" : "false");
    if (auto* u = dynamic_cast<const ns2__TalvixUser*>(v)) return "user:" + RenderUser(u);
    return std::string("any:") + (v->__item ? v->__item : "");
}

inline std::string RenderMap(const ns3__Map* m) {
    if (!m) return "null";
    std::string s = "[" + std::to_string(m->__sizeitem) + "]";
    for (int i = 0; i < m->__sizeitem; ++i) {
        const ns3__mapItem* item = m->item[i];
        // One entry reads like "[1] string:age=int:42"; a missing item is a lone "null" without
        // "=".
        s += (i ? "," : " ") + (item ? RenderAny(item->key) + "=" + RenderAny(item->value) : std::string("null"));
    }
    return s;
}
