#pragma once
// What the GPX and TCX readers share: the document streamed through expat (no tree is
// built, so a long run reads in one pass), elements named without their namespace prefix,
// ISO 8601 times and finite numbers. A document that declares entities is refused: none is
// ever expanded, and nothing outside the bytes (a file, the network) is ever read.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/result.h"
#include "formats/file_run.h"

namespace dorvath {

class XmlHandler {
  public:
    virtual ~XmlHandler() = default;
    // `depth` counts from 0 for the root; names are local ("Trackpoint" of "tcx:Trackpoint").
    virtual void start(int depth, std::string_view name, const char** attributes) = 0;
    // The element's own text, blanks around it kept.
    virtual void end(int depth, std::string_view name, std::string_view text) = 0;
};

// A handler that knows where it is: the local names of the open elements.
class XmlPathHandler : public XmlHandler {
  public:
    void start(int depth, std::string_view name, const char** attributes) final {
        path_.emplace_back(name);
        opened(depth, name, attributes);
    }
    void end(int depth, std::string_view name, std::string_view text) final {
        closed(depth, name, text);
        path_.pop_back();
    }

  protected:
    virtual void opened(int depth, std::string_view name, const char** attributes) = 0;
    virtual void closed(int depth, std::string_view name, std::string_view text) = 0;
    // The name of the element `up` levels above the one opened or closed ("" past the root).
    std::string_view parent(size_t up = 1) const {
        return up < path_.size() ? std::string_view(path_[path_.size() - 1 - up]) : "";
    }

  private:
    std::vector<std::string> path_;
};

// What a GPX or TCX reader gathers: its root's name, its runs, and whether it met a point
// and a time at all.
class XmlRunsHandler : public XmlPathHandler {
  public:
    std::string root;
    std::vector<FileRun> runs;
    bool anyPoint = false, anyTime = false;
};

// The runs `reader` makes of the bytes; refused when they are not XML, their root is not
// `rootName`, or they hold no point or no time. `kind` names the file: "a GPX file".
FileRuns ReadXmlRuns(const std::string& bytes, XmlRunsHandler& reader, std::string_view rootName,
                     const char* kind);

// The value of a named attribute among expat's name/value pairs, local names compared.
const char* Attribute(const char** attributes, std::string_view name);

// Streams the bytes to the handler; the reason when they are not a well-formed document.
Result<> ScanXml(const std::string& bytes, XmlHandler& handler);

// "2016-04-30T22:30:02Z", with fractions of a second and "+09:00"-style offsets (none
// means UTC): seconds since 1970 UTC.
std::optional<double> ParseIsoTime(std::string_view text);
// A finite decimal number taking the whole text, blanks around it allowed.
std::optional<double> ParseFiniteNumber(std::string_view text);

}  // namespace dorvath
