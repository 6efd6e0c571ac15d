// Writes the seed corpora (fuzz/corpus/<target>/seed-*) with the project's
// own writers: the image codecs, the region, ini, registry and data-packet
// writers, the form converters, and the number and date formatters. Run it
// again after a writer changes: `ninja fuzz_make_seeds && fuzz_make_seeds
// fuzz/corpus`. Inputs that found faults (found-*) are never touched.
#include "fuzz/fuzz.h"
#include "fuzz/kxbuttonregion.h"

#include "buttons/kxtreeview.h"
#include "foundation/kxbitmap.h"
#include "platform/controls/forms.h"

#include "platform/classes/inifiles.h"
#include "platform/classes/objtext.h"
#include "platform/classes/registry.h"
#include "platform/data/clientdataset.h"
#include "platform/graphics/bmpcodec.h"
#include "platform/graphics/graphicformats.h"
#include "platform/graphics/pngcodec.h"
#include "platform/graphics/region.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/unicode.h"

#include <cfloat>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// Root that Put writes below. It is set once, in main, before the first seed function runs; left
// empty, the seeds would land relative to the current folder.
fs::path gTop;

// Writes one seed as <gTop>/<Target>/seed-<Name>, making the folder when needed. Truncating means
// a second run replaces a seed of the same name, so names must differ within a target or the later
// seed wins. Binary mode keeps line feeds and zero bytes as they are.
void Put(const std::string& Target, const std::string& Name, const std::string& Bytes) {
    fs::create_directories(gTop / Target);
    std::ofstream out(gTop / Target / ("seed-" + Name), std::ios::binary | std::ios::trunc);
    out << Bytes;
}
// Goes through the string's range constructor, so zero bytes inside the data are kept and do not
// end it.
void Put(const std::string& Target, const std::string& Name, const TBytes& Bytes) {
    Put(Target, Name, std::string(Bytes.begin(), Bytes.end()));
}

// Reads to the end of the file in binary mode. A file that cannot be opened gives an empty string,
// not an error, so its seed would be written empty.
std::string ReadFile(const fs::path& File) {
    std::ifstream in(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Ends a text with the zero byte that separates fields in the fuzz inputs: Z("ab") is three bytes
// long. The byte is built by count, because appending the literal "\0" would add nothing.
std::string Z(const std::string& S) { return S + std::string(1, '\0'); }

// Fills an image with a gradient, so that swapped rows, columns or channels would show. Alpha
// takes the top byte, then x, then y, then a constant 0x33. With Alpha set, the pixel at x = 3, y
// = 2 gets 120, 150 and 140, which is 0x78968C33; without it the top byte is 0xFF.
TRasterImage Sample(Integer W, Integer H, bool Alpha) {
    TRasterImage img(W, H);
    for (Integer y = 0; y < H; ++y)
        for (Integer x = 0; x < W; ++x)
            img.At(x, y) = (Alpha ? std::uint32_t((x * 40) & 0xFF) << 24 : 0xFF000000u) |
                           std::uint32_t(x * 50 & 0xFF) << 16 | std::uint32_t(y * 70 & 0xFF) << 8 | 0x33;
    img.HasAlpha = Alpha;
    return img;
}

// The png and jpeg seeds are bare files. The bmp seeds carry one byte in front that tells the
// kinds apart: 0 for a bitmap file, 1 for a packed DIB, 2 for an icon.
void Images(const fs::path& Source) {
    const TRasterImage opaque = Sample(5, 3, false), alpha = Sample(4, 4, true);
    Put("png", "opaque.png", WritePng(opaque));
    Put("png", "alpha.png", WritePng(alpha));
    // These are copied from the project's test images, not encoded here, so Source has to be the
    // project's root folder.
    for (const char* file : {"palette-trns.png", "grey16.png", "interlaced.png"})
        Put("png", file, ReadFile(Source / "tests/platform/graphics/images" / file));
    for (const char* file : {"halves.jpg", "halves-progressive.jpg", "grey.jpg", "cyan-cmyk.jpg"})
        Put("jpeg", file, ReadFile(Source / "tests/platform/graphics/images" / file));
    // Only the 32-bit bitmap is made from the image with alpha; the smaller depths use the opaque
    // one.
    for (Integer depth : {1, 4, 8, 24, 32}) {
        const TBytes bmp = WriteBmp(depth == 32 ? alpha : opaque, depth);
        Put("bmp", "bmp" + std::to_string(depth), std::string(1, '\0') + std::string(bmp.begin(), bmp.end()));
        // The packed DIB is the file without its 14-byte file header.
        Put("bmp", "dib" + std::to_string(depth), std::string(1, '\1') + std::string(bmp.begin() + 14, bmp.end()));
    }
    const TBytes ico = WriteIcon(alpha);
    Put("bmp", "icon", std::string(1, '\2') + std::string(ico.begin(), ico.end()));
}

// The region bytes go out with no length or kind byte in front, unlike the kxbuttonregion records.
// The shapes include one with negative coordinates and one with no area.
void Regions() {
    Put("region", "rect", RegionToBytes(TRegionShape(Rect(1, 2, 30, 40))));
    Put("region", "ellipse", RegionToBytes(TRegionShape::Ellipse(Rect(0, 0, 17, 11))));
    Put("region", "roundrect", RegionToBytes(TRegionShape::RoundRect(Rect(-5, -5, 20, 12), 6, 4)));
    // The counts {3, 3} must add up to the six points listed.
    Put("region", "polygon", RegionToBytes(TRegionShape::Polygon({{0, 0}, {10, 3}, {4, 9}, {2, 2}, {8, 8}, {1, 7}},
                                                                  {3, 3}, 1)));
    Put("region", "empty", RegionToBytes(TRegionShape()));
}

// Writes the same entries once per encoding, each time through the disk file, and takes the file's
// bytes as the seed. The entries hold what an ini line can easily lose: outer blanks, quotes, an
// empty key, an equals sign in a value and characters outside ASCII.
void IniFiles(const fs::path& Work) {
    const fs::path file = Work / "seed.ini";
    auto write = [&](TEncoding* encoding, const std::string& name) {
        // Without this the next ini would open the file left by the previous encoding. Removing a
        // file that is not there is no error, so the first call passes too.
        fs::remove(file);
        TMemIniFile ini(Utf8ToString(file.string()), encoding);
        ini.WriteString(u"Grid", u"Width", u"120");
        ini.WriteString(u"Grid", u"Title", u"  padded  ");
        ini.WriteString(u"Grid", u"Quoted", u"\"both\"");
        ini.WriteString(u"Grid", u"", u"empty key");
        ini.WriteString(u"Other \u00E4\u20AC", u"Emoji", u"\U0001F600 = ok");
        ini.WriteInteger(u"Other \u00E4\u20AC", u"Count", -42);
        ini.WriteFloat(u"Numbers", u"Ratio", 0.25);
        ini.WriteDate(u"Numbers", u"Day", EncodeDate(2024, 2, 29));
        // The entries must be on disk before ReadFile picks the file up in the next line.
        ini.UpdateFile();
        Put("inifile", name, ReadFile(file));
    };
    write(nullptr, "utf8.ini");
    write(TEncoding::Unicode(), "utf16.ini");
    write(TEncoding::BigEndianUnicode(), "utf16be.ini");
    write(TEncoding::ANSI(), "ansi.ini");
}

// Points the registry store, which is shared by the whole program, at a file in the work folder,
// fills it, and takes the file as the seed. The old file is removed first, so that nothing from an
// earlier run gets into the seed.
void Registry(const fs::path& Work) {
    const fs::path file = Work / "registry.txt";
    fs::remove(file);
    TRegistryStore::UseFile(Utf8ToString(file.string()));
    {
        TRegistry reg;
        reg.OpenKey(u"Software\\Daskette\\VelmoraSydney", true);
        reg.WriteString(u"Masks IniFile", u"VelmoraMasks.ini");
        reg.WriteExpandString(u"Path", u"$HOME/masks");
        reg.WriteInteger(u"Count", 42);
        reg.WriteString(u"Odd \"name\"", u"quote \" backslash \\ line\nbreak tab\t nul\u0000 \u00E4 lone \xD800 end");
        // The data holds a zero byte and 255, so its length is passed as a count, here 6 bytes.
        const Byte history[] = {'a', 'b', 13, 10, 0, 255};
        reg.WriteBinaryData(u"History", history, Integer(sizeof history));
        reg.WriteFloat(u"Ratio", 0.125);
        reg.CloseKey();
        reg.CreateKey(u"\\Software\\Empty Key");
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(u"System\\Settings", true);
        reg.WriteBool(u"On", true);
        reg.CloseKey();
    }
    // The order matters: the flush comes while the store still uses the file, then the store goes
    // back to memory so that later steps do not write to it, and only then is the file read.
    TRegistryStore::Flush();
    TRegistryStore::UseMemory();
    Put("registry", "store.txt", ReadFile(file));
}

// Saves two data sets: one with a field of each type listed and three records, and one with a
// field but no records. Field and index definitions have to be in place before CreateDataSet.
void DataPackets() {
    std::unique_ptr<TClientDataSet> d(new TClientDataSet(nullptr));
    auto* defs = d->GetFieldDefs();
    defs->Add(u"ID", ftAutoInc);
    defs->Add(u"Name", ftString, 12);
    defs->Add(u"Wide", ftWideString, 8);
    defs->Add(u"Small", ftSmallint);
    defs->Add(u"Word", ftWord);
    defs->Add(u"Big", ftLargeint);
    defs->Add(u"Price", ftFloat);
    defs->Add(u"Cost", ftCurrency);
    defs->Add(u"Bcd", ftBCD);
    defs->Add(u"Ok", ftBoolean);
    defs->Add(u"Day", ftDate);
    defs->Add(u"At", ftDateTime);
    defs->Add(u"Time", ftTime);
    defs->Add(u"Raw", ftBytes, 4);
    defs->Add(u"Memo", ftMemo);
    d->GetIndexDefs()->Add(u"ByName", u"Name;Day", TIndexOptions{ixCaseInsensitive});
    d->CreateDataSet();
    // The values follow the order of the field definitions, fifteen in each record; a new field
    // needs a value at the same place in all three. This record takes the lowest Smallint, the
    // highest Word and a number beyond 32 bits. An empty Variant leaves a field unset, as for ID
    // here.
    d->AppendRecord({Variant(), u"Smith & <co>", u"\u00E4\u20AC", -32768, 65535, Int64(1) << 40, 1.5, 2.25, 3.1416,
                     true, EncodeDate(2024, 2, 29), EncodeDate(1, 1, 1), 0.5, u"ab", u"line\nbreak"});
    // Name is an empty text while Wide is unset, so the packet holds both cases. Cost lies close
    // to the lowest amount that a 64-bit count of ten-thousandths can hold.
    d->AppendRecord({Variant(), u"", Variant(), 32767, 0, -1, -0.0, -922337203685477.0, -1.0, false,
                     EncodeDate(9999, 12, 31), 0.0, 0.999, Variant(), Variant()});
    // All fields but Price are left unset.
    d->AppendRecord({Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), 1e300, Variant(), Variant(),
                     Variant(), Variant(), Variant(), Variant(), Variant(), Variant()});
    Put("datapacket", "types.xml", d->SaveToString());
    std::unique_ptr<TClientDataSet> e(new TClientDataSet(nullptr));
    e->GetFieldDefs()->Add(u"Only", ftInteger);
    e->CreateDataSet();
    Put("datapacket", "empty.xml", e->SaveToString());
}

// Each text is turned into a binary form and back. The binary goes to formstream, and the text
// that comes back, not the one typed here, goes to objtext and formload, so those seeds have the
// layout the converter writes.
void Forms() {
    // The roots differ on purpose of coverage: two forms, a data module and a bare panel. A quote
    // inside a text is doubled, as in the panel's hint.
    const char16_t* forms[] = {
        u"object Form1: TForm\n  Left = 10\n  Top = 20\n  Width = 320\n  Height = 200\n  Caption = 'Seed \u00E4'\n"
        u"  object Panel1: TPanel\n    Align = alTop\n    Height = 41\n    Caption = 'Panel'\n"
        u"    object Button1: TButton\n      Left = 8\n      Top = 8\n      Caption = '&OK'\n      Default = True\n    end\n"
        u"  end\n  object Edit1: TEdit\n    Left = 8\n    Top = 50\n    Text = 'edit'\n    MaxLength = 12\n  end\n"
        u"  object ListBox1: TListBox\n    Left = 8\n    Top = 80\n    Items.Strings = (\n      'one'\n      'two')\n  end\n"
        u"  object Memo1: TMemo\n    Left = 150\n    Top = 80\n    Lines.Strings = (\n      'first'\n      'second')\n  end\n"
        u"  object CheckBox1: TCheckBox\n    Left = 8\n    Top = 150\n    Caption = 'Check'\n    Checked = True\n  end\n"
        u"end\n",
        u"object Form2: TForm\n  Caption = 'Bars'\n  object ToolBar1: TToolBar\n    ButtonWidth = 30\n    ShowCaptions = True\n"
        u"    object ToolButton1: TToolButton\n      Caption = 'Cut'\n    end\n"
        u"    object ToolButton2: TToolButton\n      Style = tbsSeparator\n    end\n"
        u"    object ToolButton3: TToolButton\n      Caption = 'Copy'\n      Style = tbsCheck\n      Down = True\n    end\n"
        u"  end\n  object StatusBar1: TStatusBar\n    SimplePanel = True\n    SimpleText = 'ready'\n  end\n"
        u"  object Label1: TLabel\n    Left = 4\n    Top = 60\n    Caption = 'A label'\n    Font.Style = [fsBold]\n  end\n"
        u"  object GroupBox1: TGroupBox\n    Left = 4\n    Top = 80\n    Caption = 'Group'\n"
        u"    object RadioButton1: TRadioButton\n      Caption = 'Radio'\n      Tag = -7\n    end\n  end\nend\n",
        u"object DataModule1: TDataModule\n  object Timer: TToolBar\n    object B: TToolButton\n    end\n  end\nend\n",
        u"object Panel2: TPanel\n  Width = 100\n  Height = 50\n  Color = clRed\n  Hint = 'a ''quoted'' hint'\n"
        u"  ShowHint = True\n  BevelOuter = bvLowered\nend\n",
    };
    int n = 0;
    for (const char16_t* text : forms) {
        const TBytes binary = ObjectTextToBinary(text);
        const std::string name = "form" + std::to_string(++n);
        Put("formstream", name, binary);
        const std::string canonical = StringToUtf8(ObjectBinaryToText(binary));
        Put("objtext", name + ".txt", canonical);
        Put("formload", name + ".txt", canonical);
    }
}

// Builds seeds for the targets that take text, packing each by hand in its target's field order.
// The numbering in the names keeps seeds of one target from overwriting each other.
void Texts() {
    // Number and date texts as the project writes them, in US and German
    // settings (the settings byte 0 and 1).
    const double values[] = {0.1, -1234.5, 1e-7, 6.02214076e23, DBL_MAX, -DBL_MAX, DBL_MIN, 4.9e-324, 0};
    // Counts the settings, 0 for US and 1 for German, and is part of each name; the nine values
    // become float0-0 to float0-8, then float1-0 to float1-8.
    int n = 0;
    for (const TFormatSettings& fs : {TFormatSettings::EnglishUS(), TFormatSettings::German()}) {
        const std::string settings(1, char(n == 0 ? 0 : 1));
        int k = 0;
        for (double v : values)
            Put("numbers", "float" + std::to_string(n) + "-" + std::to_string(k++),
                Z(StringToUtf8(FloatToStr(v, fs))) + settings);
        // The fraction 0.75 of a day is 18:00, so the text has a time as well as a date.
        Put("numbers", "date" + std::to_string(n), Z(StringToUtf8(DateTimeToStr(EncodeDate(1999, 12, 31) + 0.75, fs))) + settings);
        // Currency counts ten-thousandths, so -12345678 is -1234.5678, written here with two
        // decimals.
        Put("numbers", "curr" + std::to_string(n), Z(StringToUtf8(CurrToStrF(Currency::FromScaled(-12345678), ffCurrency, 2, fs))) + settings);
        Put("numbers", "int" + std::to_string(n), Z("-2147483648") + settings);
        ++n;
    }
    // The zero byte after the separators is added by itself, because a literal given without a
    // length stops at its first zero.
    Put("numbers", "custom", Z("2024-02-29") + std::string("\x0e-:") + std::string(1, '\0') + Z("yyyy-MM-dd") +
                                 Z("dddd d MMMM yyyy") + Z("HH:mm") + Z("HH:mm:ss"));

    // The number in front picks the kind of format: 0 for the percent style, 1 for number
    // pictures, 2 for date pictures. It becomes the first byte of the seed.
    const std::pair<char, const char*> formats[] = {
        {0, "%d items, %5.2f%% done, %s"}, {0, "%-10.3s|%*d|%x|%u"}, {0, "%m %n %g %e %.0f"}, {0, "%1:s %0:s %p"},
        {1, "#,##0.00;(#,##0.00);'zero'"}, {1, "0.###E+00"}, {1, "\"text\"#0%"},
        {2, "dddd, mmmm d, yyyy hh:nn:ss.zzz AMPM"}, {2, "c"}, {2, "ddddd t/tt am/pm 'quoted' \"too\""},
    };
    int f = 0;
    for (const auto& [which, format] : formats) {
        std::string seed(1, which);
        // The argument strings below pass their lengths, 5 and 9, because they may contain zero
        // bytes; without its length the first, which begins with one, would be empty.
        seed += Z(format) + std::string(1, '\0');
        // Arguments: an integer, a float, a string, in the format target's encoding.
        seed += std::string("\x00\x00\x00\x00\x2a", 5) + std::string("\x02\x40\x09\x21\xfb\x54\x44\x2d\x18", 9) +
                std::string("\x03") + Z("str");
        Put("format", "f" + std::to_string(++f), seed);
    }

    const char* filters[] = {
        "Name = 'Smith*'", "Qty > 2 and not Ok", "[Last Name] like 'O%'", "upper(Name) in ('SMITH', 'X') or Day is null",
        "Price <= 1.5e0 or Cost <> 2.25", "Day = '2024-02-29' and lower(Name) <> \"x\"", "(Qty >= -7) and (Ok = true)",
    };
    int q = 0;
    for (const char* filter : filters) {
        ++q;
        // The leading byte runs through 1, 2, 3, 0 and round again, and the filter fills the rest
        // of the input with no zero byte after it.
        Put("filterexpr", "f" + std::to_string(q), std::string(1, char(q & 3)) + filter);
    }

    const std::pair<const char*, const char*> pictures[] = {
        {"###-####", "555-1234"}, {"{#[#]}/{#[#]}/{##[##]}", "12/3/99"}, {"&*?", "abc"}, {"*3#", "123"},
        {"[(###)]###-####", "(555)123"}, {"{Yes,No}", "y"}, {"*{#,?}x", "1a1x"}, {";*;#!@", "*#ab"},
    };
    int p = 0;
    for (const auto& [pic, text] : pictures) {
        ++p;
        // The leading byte alternates between 1 and 0. The picture ends with a zero byte, and the
        // text to check runs to the end of the input.
        Put("picture", "p" + std::to_string(p), std::string(1, char(p & 1)) + Z(pic) + text);
    }

    const std::pair<const char*, const char*> masks[] = {
        {"!999-0000;1;_", " 12 3456"}, {"(999) 000-0000;0;*", "5551234567"}, {">LL<ll", "AbCd"},
        {"00/00/0000;1;_", "12/31/1999"}, {"!90:00 >LL;1;_", "9:30 AM"}, {"\\(aaa\\)cC#;0; ", "x1)"},
    };
    int m = 0;
    for (const auto& [mask, text] : masks)
        Put("editmask", "m" + std::to_string(++m), Z(mask) + Z(text) + std::string("\x00\x01\x00\x41\x00", 5) +
                                                        std::string("\x03\x00\x02") + Z("12ab"));

    // Nine fields ended by zero bytes, then one last byte; the fields are told apart by position
    // only, so their order must stay. In the lists a tab or semicolon separates columns and a line
    // break separates entries. The name looked up differs from the listed one in case.
    Put("fieldsettings", "lists", Z("Name\t###-####\tT\tT\r\nQty\t*#\tF\tT") + Z("Name\t^[a-z]+$\tT\tletters only") +
                                      Z("Name;kxEdit;param\r\nQty;kxSpin;1;2") + Z("name") + Z("&&&") + Z("\\d+") +
                                      Z("digits") + Z("kxCombo") + Z("a,b") + std::string(1, '\x05'));

    const std::pair<const char*, const char*> scans[] = {
        {"a,b,,c", ","}, {"one and two or three", "and"}, {"12/31/99 11:59 PM", ""}, {"$(1,234.50)", "#,##0.00"},
        {"\"quoted word\" next", " "}, {"31.12.1999", "."},
    };
    int s = 0;
    for (const auto& [text, delim] : scans) {
        ++s;
        // The options byte s * 37 varies both halves that the target reads. For s = 3 it is 111,
        // or 0x6F: the low half turns on all four word options, and the high half, 6, gives the
        // epoch 1960. The empty delimiter of that seed makes the target skip its token checks.
        Put("kxscanners", "s" + std::to_string(s), std::string(1, char(s * 37)) + Z(text) + Z(delim) + std::string(1, char(s & 1)));
    }
}

// The shaped button's region records, as it writes them after cutting its
// region, and its face bitmaps in the target's palette form.
void ButtonRegions() {
    const std::pair<TkxButtonShape, const char*> shapes[] = {
        {kxbsRoundRect, "roundrect"}, {kxbsEllipse, "ellipse"}, {kxbsStar, "star"},
        {kxbsDiamond, "diamond"},     {kxbsArrow, "arrow"},     {kxbsTriangle, "triangle"},
    };
    for (const auto& [shape, name] : shapes) {
        fuzz::TStoringBitBtn button(nullptr);
        button.SetBounds(0, 0, 24, 16);
        button.SetShape(shape);
        // Called for what it leaves in the button: the cut region becomes the data that
        // WriteRegionData stores below. The handle itself belongs to the caller and is not needed.
        DeleteObject(button.CreateRegion(true, false));
        TBytesStream record;
        button.WriteRegionData(&record);
        TBytes bytes = record.GetBytes();
        // Trims the array to what the stream holds, so that no spare bytes follow the record in
        // the seed.
        bytes.resize(std::size_t(record.GetSize()));
        Put("kxbuttonregion", std::string("record-") + name, std::string(1, char(fuzz::RecordInput)) +
                                                             std::string(bytes.begin(), bytes.end()));
        // The face: the key colour is palette colour 1; the others take the
        // next free palette places.
        TkxBitmap face;
        button.GetDrawBitmap(&face, true, kxbsNormal, false, false);
        const TkxColor key = kxGetColor(button.UnusableColor());
        std::vector<TkxColor> palette{key};
        std::string pixels;
        for (Integer y = 0; y < face.GetHeight(); ++y)
            for (Integer x = 0; x < face.GetWidth(); ++x) {
                // Looks the pixel's colour up in the palette so far. A new colour is appended
                // while there is room, and i, the old size, is then already its index. Once four
                // are taken, any further colour is written as index 3, so the seed only
                // approximates such a face.
                const TkxColor c = face.Pixels[y][x];
                std::size_t i = 0;
                while (i < palette.size() && !(palette[i] == c)) ++i;
                if (i == palette.size() && palette.size() < 4) palette.push_back(c);
                pixels.push_back(char(i < palette.size() ? i : 3));
            }
        // The target reads four colours whatever the face uses; unused places are filled with the
        // key colour.
        palette.resize(4, key);
        // Sides are stored less one, a width of 24 as 23, since the target's range starts at 1.
        // The last byte, 1, makes the target take the first palette colour as key, and with bit 3
        // clear it tests the up face.
        std::string seed{char(fuzz::FaceInput), char(face.GetWidth() - 1), char(face.GetHeight() - 1), char(1)};
        for (const TkxColor& c : palette) seed += std::string{char(c.b), char(c.g), char(c.r)};
        Put("kxbuttonregion", std::string("face-") + name, seed + pixels);
    }
    // The first zero byte selects a stored record, and the other four are its byte count, 0: a
    // button with no region.
    Put("kxbuttonregion", "record-none", std::string(5, '\0'));
}

// Node streams of small trees: plain, nested, with check boxes, radio
// groups, string data and long texts.
void TreeStreams() {
    TForm form(nullptr);
    // The form owns the tree and frees it when it goes out of scope, so there is no delete here.
    auto* tree = new TkxTreeView(&form);
    tree->SetParent(&form);
    TkxTreeNodes* nodes = tree->GetItems();
    // Saves the tree and then empties it, so each seed starts from no nodes. Node pointers taken
    // before a call must not be used after it.
    auto save = [&](const std::string& name) {
        TBytesStream s;
        tree->SaveToStream(&s);
        Put("treenodestream", name + ".bin", s.GetBytes());
        nodes->Clear();
    };
    save("empty");
    nodes->Add(nullptr, u"abc");
    save("one");
    TkxTreeNode* fruit = nodes->Add(nullptr, u"Fruit");
    TkxTreeNode* apple = nodes->AddChild(fruit, u"Apple");
    apple->SetCheckboxType(kxtvctCheckbox);
    apple->SetChecked(true);
    apple->SetStringData(u"https://example.org/apple");
    TkxTreeNode* pear = nodes->AddChild(fruit, u"Pear");
    pear->SetImageIndex(2);
    pear->SetOverlayIndex(0);
    pear->SetStringData2(u"second slot");
    // Both children are given the radio type, but only the first is checked and grayed afterwards.
    for (const Char* t : {u"Conference", u"Comice"}) nodes->AddChild(pear, t)->SetCheckboxType(kxtvctRadioGroup);
    pear->GetFirstChild()->SetChecked(true);
    pear->GetFirstChild()->SetGrayed(true);
    // At 300 characters, the text is longer than a one-byte length could count.
    nodes->Add(nullptr, String(300, u'x'));
    fruit->Expand(true);
    save("nested");
    // Each node becomes the parent of the next, which gives a single chain of 40 levels, named 0
    // to 39.
    TkxTreeNode* deep = nodes->Add(nullptr, u"0");
    for (int i = 1; i < 40; ++i) deep = nodes->AddChild(deep, Utf8ToString(std::to_string(i)));
    save("deep");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds <fuzz/corpus folder>\n");
        return 2;
    }
    fuzz::Setup();
    gTop = argv[1];
    // Goes up two levels from the corpus folder to reach the project's root: /p/fuzz/corpus gives
    // /p. The relative fuzz/corpus gives an empty path, which means the current folder. The
    // argument must not end in a slash, as that would count as a level.
    const fs::path source = gTop.parent_path().parent_path();
    const fs::path work = fuzz::WorkFolder();
    Images(source);
    Regions();
    IniFiles(work);
    Registry(work);
    DataPackets();
    Forms();
    Texts();
    TreeStreams();
    ButtonRegions();
    return 0;
}
