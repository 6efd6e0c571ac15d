/*
 * Supplies the data layer's text helpers: a small placeholder formatter that also builds
 * EDatabaseError messages, a splitter for semicolon-separated field lists, and conversion between
 * field types and their enumeration names.
 */
#include "platform/data/dbcommon.h"

#include "platform/rtl/casing.h"

namespace velmora {

String DbFormat(const Char* Fmt, std::initializer_list<String> Args) {
    String r;
    auto arg = Args.begin();
    for (const Char* p = Fmt; *p; ++p) {
        if (*p == u'%' && (p[1] == u's' || p[1] == u'd')) {
            // A placeholder with no argument left vanishes from the result, and surplus arguments
            // are ignored; %d takes ready-made text just like %s.
            if (arg != Args.end()) r += *arg++;
            ++p;
        } else if (*p == u'%' && p[1] == u'%') {
            r += u'%';
            ++p;
        } else {
            r += *p;
        }
    }
    return r;
}

void DatabaseError(const String& Message) { throw EDatabaseError(Message); }

void DatabaseErrorFmt(const Char* Fmt, std::initializer_list<String> Args) { throw EDatabaseError(DbFormat(Fmt, Args)); }

std::vector<String> SplitFieldNames(const String& Names) {
    std::vector<String> r;
    size_t start = 0;
    // With <=, an empty list or a trailing semicolon yields one last empty part, which the length
    // check below drops.
    while (start <= Names.size()) {
        size_t end = Names.find(u';', start);
        if (end == String::npos) end = Names.size();
        String part = Names.substr(start, end - start);
        size_t a = 0, b = part.size();
        while (a < b && part[a] == u' ') ++a;
        while (b > a && part[b - 1] == u' ') --b;
        if (b > a) r.push_back(part.substr(a, b - a));
        start = end + 1;
    }
    return r;
}

String FieldTypeName(TFieldType T) { return GetEnumName(TypeInfo<TFieldType>(), static_cast<Integer>(T)); }

TFieldType FieldTypeFromName(const String& Name) {
    Integer v = GetEnumValue(TypeInfo<TFieldType>(), Name);
    return v < 0 ? ftUnknown : static_cast<TFieldType>(v);
}

} // namespace velmora
