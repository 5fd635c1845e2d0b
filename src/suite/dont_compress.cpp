#include "suite/dont_compress.h"

#include "suite/options.h"

namespace velkarn {
namespace {

constexpr const char16_t* kCompressedFormats =
    u"3g2;asf;divx;dream;dvr-ms;f4v;fbr;mov;mpeg;mpg;mts;mxf;psh;srt;stx;swf;tix;wmv;wtv;rm;rmvb;mkv;moi;scm;"
    u"smil;flv;hdmov;m2ts;m4v;asx;xvid;avi;ts;vob;vro;rcproject;jpg;jpeg;jpe;png;gif;djvu;psp;jp2;jpc;j2k;"
    u"jpf;"
    u"mp3;wma;ogg;flac;ape;aiff;au;aac;mp4;m4a;ra;3gp;zip;7z;arj;bz2;cab;rar;gz;z";

} // namespace

xstring GetDontCompressExtensions()
{
    const xstring chosen = GetStringOption(StringOption::DontCompressExtensions);
    return chosen.empty() ? kCompressedFormats : chosen;
}

std::vector<xstring_nocase> ListDontCompressExtensions()
{
    std::vector<xstring_nocase> extensions;
    for (xstring extension : GetDontCompressExtensions().split(u";")) {
        if (extension.trim_left().starts_with(u'.'))
            extension.erase(0, 1);
        if (!extension.trim_and_collapse().empty())
            extensions.emplace_back(std::move(extension));
    }
    return extensions;
}

} // namespace velkarn
