#include "formats/xml_read.h"

#include <expat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/c_format.h"

namespace dorvath {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

bool Digits(const char*& p, int count, int& out) {
    out = 0;
    for (int i = 0; i < count; ++i, ++p) {
        if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
        out = out * 10 + (*p - '0');
    }
    return true;
}

bool Skip(const char*& p, char c) {
    if (*p != c) return false;
    ++p;
    return true;
}

}  // namespace

std::optional<double> ParseIsoTime(std::string_view text) {
    char copy[65];
    if (text.size() >= sizeof copy) return std::nullopt;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    const char* p = copy;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    int y, mo, d, h, mi, s;
    if (!Digits(p, 4, y) || !Skip(p, '-') || !Digits(p, 2, mo) || !Skip(p, '-') ||
        !Digits(p, 2, d) || !(Skip(p, 'T') || Skip(p, 't') || Skip(p, ' ')) || !Digits(p, 2, h) ||
        !Skip(p, ':') || !Digits(p, 2, mi) || !Skip(p, ':') || !Digits(p, 2, s))
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
    double fraction = 0;
    if (*p == '.' || *p == ',') {
        double scale = 0.1;
        for (++p; std::isdigit(static_cast<unsigned char>(*p)); ++p, scale /= 10)
            fraction += (*p - '0') * scale;
    }
    int offsetMinutes = 0;
    if (*p == 'Z' || *p == 'z') {
        ++p;
    } else if (*p == '+' || *p == '-') {
        const int sign = *p++ == '-' ? -1 : 1;
        int oh, om = 0;
        if (!Digits(p, 2, oh)) return std::nullopt;
        Skip(p, ':');
        if (std::isdigit(static_cast<unsigned char>(*p)) && !Digits(p, 2, om)) return std::nullopt;
        if (oh > 23 || om > 59) return std::nullopt;
        offsetMinutes = sign * (oh * 60 + om);
    }
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (*p != '\0') return std::nullopt;
    const long long days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    return static_cast<double>(days * 86400 + h * 3600 + mi * 60 + s - offsetMinutes * 60) +
           fraction;
}

std::optional<double> ParseFiniteNumber(std::string_view text) {
    char copy[65];
    if (text.empty() || text.size() >= sizeof copy) return std::nullopt;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    char* end = nullptr;
    const double v = std::strtod(copy, &end);
    if (end == copy) return std::nullopt;
    while (std::isspace(static_cast<unsigned char>(*end))) ++end;
    if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v;
}

namespace {

std::string_view Local(const char* name) {
    std::string_view n(name);
    const size_t colon = n.rfind(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

struct Scan {
    XML_Parser parser;
    XmlHandler& handler;
    std::vector<std::string> texts;  // per open element
    bool entities = false;
};

void OnStart(void* data, const char* name, const char** attributes) {
    auto* s = static_cast<Scan*>(data);
    s->handler.start(static_cast<int>(s->texts.size()), Local(name), attributes);
    s->texts.emplace_back();
}

void OnEnd(void* data, const char* name) {
    auto* s = static_cast<Scan*>(data);
    std::string text = std::move(s->texts.back());
    s->texts.pop_back();
    s->handler.end(static_cast<int>(s->texts.size()), Local(name), text);
}

void OnText(void* data, const char* text, int length) {
    auto* s = static_cast<Scan*>(data);
    // Only short texts are values; a long one (a description) is not kept.
    if (!s->texts.empty() && s->texts.back().size() < 256)
        s->texts.back().append(text, static_cast<size_t>(length));
}

void OnEntity(void* data, const char*, int, const char*, int, const char*, const char*, const char*,
              const char*) {
    auto* s = static_cast<Scan*>(data);
    s->entities = true;
    XML_StopParser(s->parser, XML_FALSE);
}

}  // namespace

const char* Attribute(const char** attributes, std::string_view name) {
    for (const char** a = attributes; a && a[0]; a += 2)
        if (Local(a[0]) == name) return a[1];
    return nullptr;
}

Result<> ScanXml(const std::string& bytes, XmlHandler& handler) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) return Result<>::failure("out of memory");
    Scan scan{parser, handler, {}, false};
    XML_SetUserData(parser, &scan);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    XML_SetEntityDeclHandler(parser, OnEntity);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    // In pieces: expat takes an int length.
    constexpr size_t kPiece = 1 << 24;
    XML_Status status = XML_STATUS_OK;
    for (size_t at = 0; status == XML_STATUS_OK;) {
        const size_t n = std::min(kPiece, bytes.size() - at);
        const bool last = at + n == bytes.size();
        status = XML_Parse(parser, bytes.data() + at, static_cast<int>(n), last);
        at += n;
        if (last) break;
    }
    std::string why;
    if (scan.entities)
        why = "it declares entities, which are not read";
    else if (status != XML_STATUS_OK)
        why = CFormat("it is not well-formed XML (line %u: %s)",
                      static_cast<unsigned>(XML_GetCurrentLineNumber(parser)),
                      XML_ErrorString(XML_GetErrorCode(parser)));
    XML_ParserFree(parser);
    if (!why.empty()) return Failure{why};
    return Result<>::success();
}

FileRuns ReadXmlRuns(const std::string& bytes, XmlRunsHandler& reader, std::string_view rootName,
                     const char* kind) {
    if (Result<> xml = ScanXml(bytes, reader); !xml) return FileRuns::failure(xml.reason);
    if (reader.root != rootName)
        return FileRuns::failure(CFormat("it is not %s (its root is <%s>)", kind, reader.root));
    if (!reader.anyPoint) return FileRuns::failure("it holds no track points");
    if (!reader.anyTime) return FileRuns::failure("its track points have no times");
    return FileRuns::success(std::move(reader.runs));
}

}  // namespace dorvath
