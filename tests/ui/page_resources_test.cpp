// The shipped pages hold what the program relies on: the pages and frames it loads, the ids
// it addresses or builds, the widgets, form fields and button codes it reads, and the
// behaviours that make a page send the clicks and commands its handlers wait for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "data/run_stats.h"
#include "data/temp_dir.h"
#include "formats/file_formats.h"
#include "settings/settings_form.h"
#include "ui/calendar_ctrl.h"
#include "ui/lap_list.h"
#include "ui/list_page_wnd.h"
#include "ui/loading_dlg.h"
#include "ui/main_wnd.h"
#include "ui/map_bridge.h"
#include "ui/message_dialog.h"
#include "ui/point_list.h"
#include "ui/records_page_wnd.h"
#include "ui/settings_page_wnd.h"
#include "ui/top_frame_wnd.h"
#include "ui/track_chart_view.h"
#include "ui/track_list.h"
#include "ui/track_playback.h"

namespace dorvath {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

fs::path Src() {
    const char* src = std::getenv("DORVATH_SOURCE");
    return fs::path(src && *src ? src : DORVATH_SOURCE_DIR) / "src";
}
fs::path Resources() { return Src().parent_path() / "resources"; }
std::string Read(const fs::path& p) { return test::ReadBytes(p); }

// Every matched group of every match, in order.
Strings Matches(const std::string& text, const std::regex& re) {
    Strings out;
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
        for (std::size_t g = 1; g < it->size(); ++g)
            if ((*it)[g].matched) out.push_back((*it)[g].str());
    return out;
}

struct Tag {
    std::string name;
    std::map<std::string, std::string> attrs;  // bare words hold ""
    const Tag* parent = nullptr;
    std::string get(const std::string& a) const { return attrs.count(a) ? attrs.at(a) : ""; }
    bool hasClass(const std::string& c) const {
        return (" " + get("class") + " ").find(" " + c + " ") != std::string::npos;
    }
};

// One of our pages: its start tags in document order with their parents, and the
// "--behavior" rules of its styles and of common.css, written ".c" or ".c > tag".
class Page {
  public:
    explicit Page(const std::string& name) : text_(Read(Resources() / "pages" / (name + ".html"))) {
        static const std::regex tag(R"re(<(/?)([a-z][\w-]*)((?:[^>"']|"[^"]*"|'[^']*')*)>)re");
        static const std::regex attr(R"re(([\w-]+)(?:=(?:"([^"]*)"|'([^']*)'|([^\s>]+)))?)re");
        static const std::set<std::string> empty{"meta", "link", "img", "input", "br"};
        std::vector<const Tag*> open;
        for (std::sregex_iterator it(text_.begin(), text_.end(), tag), end; it != end; ++it) {
            const std::string name = (*it)[2], body = (*it)[3];
            if ((*it)[1].length()) {
                while (!open.empty() && open.back()->name != name) open.pop_back();
                if (!open.empty()) open.pop_back();
                continue;
            }
            Tag& t = tags_.emplace_back(Tag{name, {}, open.empty() ? nullptr : open.back()});
            for (std::sregex_iterator a(body.begin(), body.end(), attr); a != end; ++a)
                t.attrs[(*a)[1]] = (*a)[2].str() + (*a)[3].str() + (*a)[4].str();
            if (!empty.count(name) && !body.ends_with("/")) open.push_back(&t);
        }
        const std::string css =
            text_ + (contains("\"common.css\"") ? Read(Resources() / "pages/common.css") : "");
        static const std::regex rule(
            R"(\.([\w-]+)(?:\s*>\s*(\w+))?\s*\{[^{}]*--behavior:\s*([\w-]+))");
        for (std::sregex_iterator it(css.begin(), css.end(), rule), end; it != end; ++it)
            rules_.push_back({(*it)[1], (*it)[2], (*it)[3]});
    }
    bool contains(const std::string& s) const { return text_.find(s) != std::string::npos; }
    std::vector<const Tag*> all(const std::string& attr, const std::string& value) const {
        std::vector<const Tag*> out;
        for (const Tag& t : tags_)
            if (t.get(attr) == value) out.push_back(&t);
        return out;
    }
    const Tag* first(const std::string& attr, const std::string& value) const {
        const auto tags = all(attr, value);
        return tags.empty() ? nullptr : tags[0];
    }
    const Tag* byId(const std::string& id) const { return first("id", id); }
    const std::deque<Tag>& tags() const { return tags_; }

    // What a press on the element sends: "clickable" a click with its id, "command" and
    // "tabcommand" a command with its id.
    std::string behaviour(const Tag* t) const {
        if (!t) return "(missing)";
        std::string b = t->name == "button" ? "clickable" : "";
        for (const auto& [cls, tag, what] : rules_)
            if (tag.empty() ? t->hasClass(cls)
                            : t->name == tag && t->parent && t->parent->hasClass(cls))
                b = what;
        return b;
    }

  private:
    std::string text_;
    std::deque<Tag> tags_;  // the parents point into it
    struct Rule {
        std::string cls, tag, behaviour;  // ".cls" or ".cls > tag"
    };
    std::vector<Rule> rules_;
};

// A shipped page, read once.
const Page& P(const std::string& name) {
    static std::map<std::string, Page> pages;
    return pages.try_emplace(name, name).first->second;
}

// The sources of the windows and dialogs.
std::vector<fs::path> Sources() {
    std::vector<fs::path> out;
    for (const char* dir : {"ui", "app"})
        for (const auto& e : fs::recursive_directory_iterator(Src() / dir))
            if (e.path().extension() == ".cpp") out.push_back(e.path());
    return out;
}

// Each literal id a source addresses (Id("x"), id == "x", id != "x") is in all its pages; the
// ids its click handlers act on send clicks there, those its command handlers act on commands.
TEST(PageResources, EveryIdTheProgramAddressesIsInItsPageAndReachesItsHandler) {
    const std::map<std::string, Strings> pages{
        {"app/engine/cmd_serve.cpp", {"201"}}, {"ui/top_frame_wnd.cpp", {"201"}},
        {"ui/main_wnd.cpp", {"202"}},          {"ui/list_page_wnd.cpp", {"204"}},
        {"ui/track_playback.cpp", {"204"}},    {"ui/split_table.cpp", {"204"}},
        {"ui/settings_page_wnd.cpp", {"205"}}, {"ui/records_page_wnd.cpp", {"212"}},
        {"ui/download_dialog.cpp", {"210"}},   {"ui/message_dialog.cpp", {"208", "209"}},
        {"ui/file_dialog.cpp", {"filedlg"}}};
    static const std::regex id(R"re(\bId\("([A-Za-z][\w-]*)"\)|\bid [!=]= "([A-Za-z][\w-]*)")re");
    static const std::regex handler(
        R"((onButtonClick|onButton|onPageCommand)\(const [^)]*\)[^;{]*\{)");
    for (const fs::path& file : Sources()) {
        const std::string text = Read(file), source = fs::relative(file, Src()).string();
        const auto it = pages.find(source);
        EXPECT_TRUE(it != pages.end() || Matches(text, id).empty()) << source << ": add its page";
        for (const std::string& page : it == pages.end() ? Strings{} : it->second) {
            for (const std::string& i : Matches(text, id))
                EXPECT_NE(P(page).byId(i), nullptr) << page << " #" << i;
            for (std::sregex_iterator h(text.begin(), text.end(), handler), end; h != end; ++h) {
                std::size_t at = h->position() + h->length();  // to the closing brace
                for (int depth = 1; depth && at < text.size(); ++at)
                    depth += text[at] == '{' ? 1 : text[at] == '}' ? -1 : 0;
                for (const std::string& i :
                     Matches(text.substr(h->position(), at - h->position()), id)) {
                    const std::string b = P(page).behaviour(P(page).byId(i));
                    EXPECT_TRUE((*h)[1] == "onPageCommand" ? b == "command" || b == "tabcommand"
                                                           : b == "clickable")
                        << page << " #" << i << ": " << b;
                }
            }
        }
    }
}

// The ids the windows build at run time or number their widgets with, with what a press on
// each must send or the widget it must be.
TEST(PageResources, EveryIdTheProgramBuildsOrNumbersIsInItsPage) {
    std::vector<std::tuple<std::string, std::string, std::string>> ids;  // page, id, what
    auto add = [&](const char* page, const std::string& id, const char* what = "") {
        ids.emplace_back(page, id, what);
    };
    for (const auto& [ctl, page, type] : {std::tuple{CCalendarCtrl::kControl, "204", "sys-static"},
                                          {TrackChartView::kControl, "204", "sys-static"},
                                          {CTrackList::kControl, "204", "sys-listview"},
                                          {CLapList::kControl, "204", "sys-listview"},
                                          {CPointList::kControl, "204", "sys-listview"},
                                          {CRecordsPageWnd::kWeekChart, "212", "sys-static"},
                                          {CLoadingDlg::kControl, "206", "sys-static"}})
        add(page, std::to_string(ctl), type);
    for (std::string t : {"1", "2", "rec"}) {  // CMainWnd::switchTab
        add("202", "tab" + t, "tabcommand");
        add("202", "tab" + t + "-s");
        add("202", "framepage" + t);
    }
    for (std::string n : {"1", "2", "3"}) {  // CListPageWnd::switchLowerTab
        add("204", "ltab" + n, "command");
        add("204", "list" + n);
    }
    for (const FileFormat& f : FileFormats())  // the run menu's items: "ontk" + the name
        if (f.write) add("204", std::string("ontk") + f.name, "clickable");
    for (std::string row : {"week", "month", "year", "all"})  // CRecordsPageWnd::showTotals
        for (const char* cell : {"-runs", "-dist", "-time", "-pace"}) add("212", row + cell);
    for (int e = 0; e < kEfforts; ++e)  // CRecordsPageWnd::showBests: "best%d" and its cells
        for (const char* cell : {"", "-time", "-pace", "-date"})
            add("212", "best" + std::to_string(e) + cell);
    for (const auto& [page, id, what] : ids) {
        const Tag* t = P(page).byId(id);
        ASSERT_NE(t, nullptr) << page << " #" << id;
        if (what.starts_with("sys-")) {
            EXPECT_EQ(t->name + " " + t->get("type"), "widget " + what) << page << " #" << id;
        } else if (!what.empty()) {
            EXPECT_EQ(P(page).behaviour(t), what) << page << " #" << id;
        }
    }
    // Markup the windows write: a best with its run, and an entry of the file list.
    const Tag best{"tr", {{"class", "best btnctrl"}}}, entry{"div", {{"class", "fdentry fdfile"}}};
    EXPECT_EQ(P("212").behaviour(&best), "clickable");
    EXPECT_EQ(P("filedlg").behaviour(&entry), "tabcommand");
}

// Each frame a window addresses is named, by an iframe or the map's widget, in the page the
// window of its parent frame loads.
TEST(PageResources, EveryFrameTheProgramAddressesIsNamedInItsParentPage) {
    std::map<std::string, std::string> pageOf;
    for (const auto& [frame, source] :
         std::map<std::string, std::string>{{CTopFrameWnd::kFrame, "ui/top_frame_wnd.cpp"},
                                            {CMainWnd::kFrame, "ui/main_wnd.cpp"},
                                            {CListPageWnd::kFrame, "ui/list_page_wnd.cpp"},
                                            {CSettingsPageWnd::kFrame, "ui/settings_page_wnd.cpp"},
                                            {CRecordsPageWnd::kFrame, "ui/records_page_wnd.cpp"}}) {
        const Strings loads =
            Matches(Read(Src() / source), std::regex(R"re(loadPage\(kFrame, "(\w+)"\))re"));
        ASSERT_EQ(loads.size(), 1u) << source;
        pageOf[frame] = loads[0];
    }
    for (const std::string frame :
         {CMainWnd::kFrame, CListPageWnd::kFrame, CSettingsPageWnd::kFrame, CRecordsPageWnd::kFrame,
          CListPageWnd::kMapFrame}) {
        const std::size_t slash = frame.rfind('/');
        const std::string parent = slash == std::string::npos ? "" : frame.substr(0, slash);
        const Tag* t = P(pageOf.at(parent)).first("name", frame.substr(slash + 1));
        ASSERT_NE(t, nullptr) << frame;
        EXPECT_TRUE(t->name == "iframe" || t->get("type") == "sys-ie") << frame;
    }
}

// The pages, dialogs and files the program opens are shipped; every page starts the runtime
// that carries its events, and links the rule that makes buttons send clicks.
TEST(PageResources, EveryPageAndFileTheProgramOpensIsShipped) {
    static const std::regex page(R"re((?:loadPage\([^,()]*, |openDialog\()"(\w+)")re");
    static const std::regex file(R"re((?:loadUrl\([^,()]*, |openShippedFile\()"([^"]+)")re");
    Strings pages{std::to_string(kMessagePageExit), std::to_string(kMessagePageYesNo),
                  std::to_string(kMessagePageProgress)};
    Strings files{LoadingPicture::kBitmap, CTrackList::kOpenMarker, CTrackPlayback::kCarPicture};
    for (const fs::path& source : Sources()) {
        for (const std::string& p : Matches(Read(source), page)) pages.push_back(p);
        for (const std::string& f : Matches(Read(source), file)) files.push_back(f);
    }
    EXPECT_GE(pages.size(), 10u);
    for (const std::string& p : pages)
        EXPECT_TRUE(fs::exists(Resources() / "pages" / (p + ".html"))) << p;
    for (const std::string& f : files)
        EXPECT_TRUE(fs::exists(Resources() / fs::path(f).relative_path())) << f;
    for (const auto& e : fs::directory_iterator(Resources() / "pages")) {
        if (e.path().extension() != ".html") continue;
        EXPECT_TRUE(P(e.path().stem()).contains("<script src=\"runtime.js\"></script>"))
            << e.path();
        EXPECT_TRUE(P(e.path().stem()).contains("href=\"common.css\"")) << e.path();
    }
}

// The form fields the windows fill and read; a radio group's or drop-down's values 0, 1, ...
TEST(PageResources, EveryFormFieldTheProgramFillsIsInItsPage) {
    const std::map<std::string, int> choices{
        {"bk_light", 4}, {"interval", 4}, {"lap_mode", 3}, {"lap_disp", 4}};
    SettingsForm fields = SettingsToForm(DeviceSettings());
    fields["binfile"] = std::string();  // CSettingsPageWnd's firmware file
    for (const auto& [name, value] : fields) {
        const std::vector<const Tag*> tags = P("205").all("name", name);
        ASSERT_FALSE(tags.empty()) << name;
        const std::string kind = tags[0]->name == "select" ? "select" : tags[0]->get("type");
        if (std::holds_alternative<std::string>(value) || kind == "number") {
            EXPECT_EQ(kind, std::holds_alternative<std::string>(value) ? "text" : "number") << name;
            continue;
        }
        ASSERT_TRUE(kind == "radio" || kind == "select") << name << " is " << kind;
        Strings values, want;
        for (const Tag& t : P("205").tags())
            if (kind == "radio" ? t.get("name") == name : t.parent == tags[0])
                values.push_back(t.get("value"));
        for (int i = 0; i < (choices.count(name) ? choices.at(name) : 2); ++i)
            want.push_back(std::to_string(i));
        EXPECT_EQ(values, want) << name;
    }
    for (const auto& [name, tag] :
         {std::pair{"filename", "input"}, {"filter", "select"}}) {  // CFileDialog
        const Tag* t = P("filedlg").first("name", name);
        EXPECT_EQ(t ? t->name : "(missing)", tag) << name;
    }
}

// What the pages send: the message buttons' codes, and the map page's calls to the program.
TEST(PageResources, EveryCodeAndCallThePagesSendIsOneTheProgramKnows) {
    for (const auto& [page, codes] : std::map<int, std::set<std::string>>{
             {kMessagePageExit, {"0"}}, {kMessagePageYesNo, {"0", "1"}}}) {
        std::set<std::string> sent;
        for (const Tag* t : P(std::to_string(page)).all("id", "MsgBtn"))
            sent.insert(t->get("code"));
        EXPECT_EQ(sent, codes) << page;
    }
    const Strings calls =
        Matches(Read(Resources() / "Html/maps.html"), std::regex(R"(tell\('(\w+)')"));
    EXPECT_FALSE(calls.empty());
    for (const std::string& c : calls)
        EXPECT_NE(CMapExternal::idOfName(c), CMapExternal::kUnknownName) << c;
}

}  // namespace
}  // namespace dorvath
