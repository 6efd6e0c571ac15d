/*
 * Translates cursor numbers to their crXXX names and back through one table, and registers both
 * directions with the type information, so that a published Cursor property can be stored by name.
 * Both lookups scan the table from the start and leave the output argument untouched when they
 * find nothing.
 */
#include "platform/controls/controltypes.h"

#include "platform/classes/typinfo.h"
#include "platform/rtl/casing.h"

namespace velmora {

namespace {

struct TCursorName {
    Integer Value;
    const Char* Name;
};

// crSize has no entry because it equals crSizeAll: -22 is written as crSizeAll, and the text
// crSize is not recognised.
constexpr TCursorName cursorNames[] = {
    {crDefault, u"crDefault"},     {crArrow, u"crArrow"},         {crCross, u"crCross"},
    {crIBeam, u"crIBeam"},         {crSizeNESW, u"crSizeNESW"},   {crSizeNS, u"crSizeNS"},
    {crSizeNWSE, u"crSizeNWSE"},   {crSizeWE, u"crSizeWE"},       {crUpArrow, u"crUpArrow"},
    {crHourGlass, u"crHourGlass"}, {crDrag, u"crDrag"},           {crNoDrop, u"crNoDrop"},
    {crHSplit, u"crHSplit"},       {crVSplit, u"crVSplit"},       {crMultiDrag, u"crMultiDrag"},
    {crSQLWait, u"crSQLWait"},     {crNo, u"crNo"},               {crAppStart, u"crAppStart"},
    {crHelp, u"crHelp"},           {crHandPoint, u"crHandPoint"}, {crSizeAll, u"crSizeAll"},
    {crNone, u"crNone"},
};

} // namespace

bool CursorToIdent(Integer Cursor, String& Ident) {
    for (const auto& c : cursorNames)
        if (c.Value == Cursor) {
            Ident = c.Name;
            return true;
        }
    return false;
}

bool IdentToCursor(const String& Ident, Integer& Cursor) {
    for (const auto& c : cursorNames)
        if (SameText(Ident, c.Name)) {
            Cursor = c.Value;
            return true;
        }
    return false;
}

PTypeInfo TypeInfoCursor() {
    // Built on the first call and kept, so the type is defined and its converters registered once.
    static const PTypeInfo info = [] {
        PTypeInfo t = DefineIntegerType(u"TCursor");
        RegisterIntegerConsts(t, &IdentToCursor, &CursorToIdent);
        return t;
    }();
    return info;
}

} // namespace velmora
