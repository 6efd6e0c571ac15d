// The fixture of the design package's tests: modal forms acted on in order
// (the responder), message boxes answered from the script, and the mask
// library opened afresh in the test's own configuration folder.
#pragma once

#include "design/vldsgn.h"
#include "platform/classes/inifiles.h"
#include "platform/classes/stringlist.h"
#include "platform/rtl/unicode.h"
#include "tests/support/controlstest.h"

#include <fstream>
#include <sstream>
#include <string>

namespace velmora::test {

class DesignTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        kxFreePictureIni();
    }
    void TearDown() override {
        kxFreePictureIni();
        ControlsTest::TearDown();
    }
    // The library file as it stands on disk (empty when there is none).
    static std::string LibraryText() {
        std::ifstream in(StringToUtf8(IniPict()->GetFileName()), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The lines of one section, as "Name=Value".
    static std::string Section(const String& Name) {
        TStringList lines;
        IniPict()->ReadSectionValues(Name, &lines);
        std::string out;
        for (Integer i = 0; i < lines.GetCount(); ++i) out += StringToUtf8(lines.GetStrings(i)) + "|";
        return out;
    }
};

} // namespace velmora::test
