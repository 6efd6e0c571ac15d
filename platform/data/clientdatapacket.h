// Writing and reading the client dataset's XML data packet (the format is
// described in clientdataset_xml.cpp). Private to the client dataset.
#pragma once

#include "platform/rtl/types.h"

#include <string>

namespace velmora {

class TCustomClientDataSet;

class TClientDataPacket {
public:
    static std::string Write(TCustomClientDataSet& DataSet);
    // Replaces the dataset's definitions and records; raises EDatabaseError
    // naming SourceName, the line and the problem for a malformed packet.
    static void Read(TCustomClientDataSet& DataSet, const std::string& Packet, const String& SourceName);
    // Replaces the dataset's definitions and records with Source's, as
    // Read(DataSet, Write(Source)) would, without the text between.
    static void Copy(TCustomClientDataSet& DataSet, TCustomClientDataSet& Source);
};

} // namespace velmora
