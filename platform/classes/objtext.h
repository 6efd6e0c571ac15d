// The text form of component data, as forms and test fixtures are written:
//
//     object Shape1: TSampleShape
//       Caption = 'It''s'#13#10'two lines'
//       Width = 80
//       Options = [soBold, soFramed]
//       Font.Name = 'Serif'
//       Ratio = 2.5
//       Price = 12.5c
//       Data = {
//         0A0B0C}
//       Items = <
//         item
//           Label = 'one'
//         end>
//       Lines = (
//         'a'
//         'b')
//       object Child1: TSampleShape
//       end
//     end
//
// Strings are quoted with '...' (a quote doubled inside), characters outside
// printable ASCII written #nnn, long strings continued with +; floats carry
// s (single), c (currency) or d (date) when not extended; binary data is hex
// in braces; inherited and inline components start with those words.
#pragma once

#include "platform/rtl/streams.h"

namespace velmora {

// Converts the binary component at Input's position to text (ASCII, lines
// ending in LF). Damaged data raises EReadError.
void ObjectBinaryToText(TStream* Input, TStream* Output);
// Converts text (ASCII or UTF-8, from Input's position to its end) to the
// binary format. Bad text raises EParserError naming the line.
void ObjectTextToBinary(TStream* Input, TStream* Output);

// The same for data held in memory (form sources kept as strings).
String ObjectBinaryToText(const TBytes& Binary);
TBytes ObjectTextToBinary(const String& Text);

} // namespace velmora
