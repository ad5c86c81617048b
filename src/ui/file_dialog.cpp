#include "ui/file_dialog.h"

#include <algorithm>
#include <system_error>

#include "ui/frame_host.h"
#include "ui/message_dialog.h"
#include "ui/texts.h"

namespace dorvath {

namespace fs = std::filesystem;

namespace {

std::string EscapeHtml(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

std::vector<FileFilter> FiltersFor(const std::string& label, const std::string& ext) {
    return {{label + " (*." + ext + ")", "*." + ext}, {"All Files (*.*)", "*.*"}};
}

namespace {

std::string DefaultTitle(FileDialogMode mode) {
    return mode == FileDialogMode::Save ? Tr("名前を付けて保存") : Tr("ファイルを開く");
}

// Whether a file that is there already may be replaced.
bool MayOverwrite(HtmlEngine& engine, EventLoop& loop, const std::string& name) {
    return ShowMessageDialog(engine, loop, kMessagePageYesNo,
                             TrFormat("%s は既に存在します。", name), Tr("上書きしますか？")) == 1;
}

void SayTooLong(HtmlEngine& engine, EventLoop& loop) {
    ShowMessageDialog(engine, loop, kMessagePageExit, Tr("ファイル名が長すぎます。"),
                      Tr("パスは259文字以内にしてください。"));
}

}  // namespace

CFileDialog::CFileDialog(HtmlEngine& engine, EventLoop& loop, FileDialogSpec spec)
    : engine_(engine), loop_(loop), spec_(std::move(spec)), modal_(loop) {
    if (spec_.filters.empty()) spec_.filters.push_back({"All Files (*.*)", "*.*"});
}

CFileDialog::~CFileDialog() {
    if (!frame_.empty()) engine_.events().detach(frame_, this);
}

std::optional<fs::path> CFileDialog::run() {
    const bool save = spec_.mode == FileDialogMode::Save;
    frame_ = engine_.openDialog("filedlg");
    engine_.events().attach(frame_, this);

    engine_.setText(frame_, Id("fdTitle"),
                    spec_.title.empty() ? DefaultTitle(spec_.mode) : spec_.title);
    engine_.setText(frame_, Id("fdOk"), save ? Tr("保存") : Tr("開く"));
    std::string options;
    for (std::size_t i = 0; i < spec_.filters.size(); ++i)
        options += "<option value=\"" + std::to_string(i) + "\">" +
                   EscapeHtml(spec_.filters[i].label) + "</option>";
    engine_.setHtml(frame_, Id("fdFilter"), options);
    filter_ = 0;
    engine_.input().fillForm(
        frame_, {{"filter", FormValue(std::int64_t{0})}, {"filename", FormValue(std::string())}});

    fs::path start = spec_.initialFolder;
    std::error_code ec;
    if (start.empty() || !fs::is_directory(start, ec)) start = HomeFolder();
    show(start);

    engine_.flush();
    loop_.runModal(modal_);
    engine_.events().detach(frame_, this);
    engine_.closeDialog(frame_);
    engine_.flush();
    frame_.clear();
    if (result_.empty()) return std::nullopt;
    return result_.front();
}

void CFileDialog::show(const fs::path& folder) {
    folder_ = folder.lexically_normal();
    if (folder_.has_relative_path() && folder_.filename().empty())
        folder_ = folder_.parent_path();  // "a/b/" -> "a/b"
    engine_.setText(frame_, Id("fdPath"), folder_.string());
    relist();
}

void CFileDialog::relist() {
    bool readable = true;
    const std::string& pattern = spec_.filters[filter_].pattern;
    entries_ = ListFolder(folder_, pattern, &readable);
    std::string html;
    if (!readable)
        html = "<div class=\"fdnote\">" + EscapeHtml(Tr("このフォルダーは開けません")) + "</div>";
    else if (entries_.empty())
        html = "<div class=\"fdnote\">" + EscapeHtml(Tr("該当するファイルはありません")) + "</div>";
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const FolderEntry& e = entries_[i];
        html += "<div class=\"fdentry ";
        html += e.folder ? "fddir" : "fdfile";
        html += "\" id=\"fde" + std::to_string(i) + "\"><span class=\"ico\"></span>" +
                EscapeHtml(e.name) + "</div>";
    }
    engine_.setHtml(frame_, Id("fdList"), html);
}

int CFileDialog::entryIndex(const std::string& id) const {
    if (id.size() < 4 || id.compare(0, 3, "fde") != 0) return -1;
    int n = 0;
    for (std::size_t i = 3; i < id.size(); ++i) {
        if (id[i] < '0' || id[i] > '9' || n > 1'000'000) return -1;
        n = n * 10 + (id[i] - '0');
    }
    return n < static_cast<int>(entries_.size()) ? n : -1;
}

bool CFileDialog::onButtonClick(const ClickEvent& e) {
    if (e.id == "fdOk") {
        accept();
    } else if (e.id == "fdCancel") {
        finish({});
    } else if (e.id == "fdUp") {
        if (folder_.has_parent_path() && folder_.parent_path() != folder_)
            show(folder_.parent_path());
    } else if (e.id == "fdHome") {
        show(HomeFolder());
    } else {
        return false;
    }
    return true;
}

void CFileDialog::onPageCommand(const CommandEvent& e) {
    std::string id = e.id;
    bool open = e.doubleClick;
    if (id.size() > 3 && id.compare(id.size() - 3, 3, "MDC") == 0) {
        id.resize(id.size() - 3);
        open = true;
    }
    int n = entryIndex(id);
    if (n < 0) return;
    const FolderEntry entry = entries_[n];
    if (entry.folder) {
        if (open) {
            show(folder_ / entry.name);
            engine_.input().fillForm(frame_, {{"filename", FormValue(std::string())}});
        }
        return;
    }
    // Filling also updates the form mirror, so accept() reads this name.
    if (spec_.several && spec_.mode == FileDialogMode::Open)
        toggleName(entry.name, open);
    else
        engine_.input().fillForm(frame_, {{"filename", FormValue(entry.name)}});
    if (open) accept();
}

void CFileDialog::onFormChange(const FramePath& frame, const std::string& name) {
    if (frame != frame_ || name != "filter") return;
    FormMap m = engine_.input().collectForm(frame_);
    auto it = m.find("filter");
    int f = it == m.end() ? 0 : static_cast<int>(FormInt(it->second));
    if (f < 0 || f >= static_cast<int>(spec_.filters.size())) f = 0;
    if (f == filter_) return;
    filter_ = f;
    relist();
}

// A click adds the file to the names in the box, or takes it out again; a double click
// keeps it there.
void CFileDialog::toggleName(const std::string& name, bool keep) {
    FormMap m = engine_.input().collectForm(frame_);
    auto it = m.find("filename");
    std::vector<std::string> names =
        SplitNames(it == m.end() ? std::string() : FormText(it->second));
    auto at = std::find(names.begin(), names.end(), name);
    if (at == names.end())
        names.push_back(name);
    else if (!keep)
        names.erase(at);
    engine_.input().fillForm(frame_, {{"filename", FormValue(JoinNames(names))}});
}

void CFileDialog::acceptSeveral(const std::vector<std::string>& names) {
    std::vector<fs::path> paths;
    for (const std::string& name : names) {
        Choice c = ResolveChoice(folder_, name, spec_, filter_);
        if (c.kind == ChoiceKind::TooLong) return SayTooLong(engine_, loop_);
        if (c.kind != ChoiceKind::File)
            return message(kMessagePageExit,
                           TrFormat("%s が見つかりません。",
                                    c.path.empty() ? name : c.path.filename().string()),
                           Tr("ファイル名を確認してください。"));
        paths.push_back(c.path);
    }
    finish(std::move(paths));
}

void CFileDialog::message(int page, const std::string& text1, const std::string& text2) {
    ShowMessageDialog(engine_, loop_, page, text1, text2);
}

void CFileDialog::accept() {
    FormMap m = engine_.input().collectForm(frame_);
    auto it = m.find("filename");
    std::string typed = it == m.end() ? std::string() : FormText(it->second);
    if (auto f = m.find("filter"); f != m.end()) {
        int idx = static_cast<int>(FormInt(f->second));
        if (idx >= 0 && idx < static_cast<int>(spec_.filters.size())) filter_ = idx;
    }
    if (spec_.several && spec_.mode == FileDialogMode::Open) {
        const std::vector<std::string> names = SplitNames(typed);
        if (names.size() > 1) return acceptSeveral(names);
        if (names.size() == 1) typed = names.front();
    }
    Choice c = ResolveChoice(folder_, typed, spec_, filter_);
    std::string name = c.path.filename().string();
    switch (c.kind) {
        case ChoiceKind::Empty:
            return;
        case ChoiceKind::Folder:
            show(c.path);
            engine_.input().fillForm(frame_, {{"filename", FormValue(std::string())}});
            return;
        case ChoiceKind::TooLong:
            SayTooLong(engine_, loop_);
            return;
        case ChoiceKind::NotFound:
            message(kMessagePageExit, TrFormat("%s が見つかりません。", name),
                    Tr("ファイル名を確認してください。"));
            return;
        case ChoiceKind::NoFolder:
            message(kMessagePageExit, Tr("保存先のフォルダーが見つかりません。"),
                    c.path.parent_path().string());
            return;
        case ChoiceKind::File:
            break;
    }
    if (spec_.mode == FileDialogMode::Save && c.exists && spec_.overwritePrompt &&
        !MayOverwrite(engine_, loop_, name))
        return;
    finish({c.path});
}

void CFileDialog::finish(std::vector<fs::path> result) {
    if (modal_.ended()) return;
    result_ = std::move(result);
    modal_.end(result_.empty() ? 0 : 1);
}

namespace {

// The desktop's chooser, its answer held to our rules.
std::vector<fs::path> ChooseOnDesktop(FrameHost& host, HtmlEngine& engine, EventLoop& loop,
                                      FileDialogSpec s) {
    if (s.title.empty()) s.title = DefaultTitle(s.mode);
    std::error_code ec;
    if (s.initialFolder.empty() || !fs::is_directory(s.initialFolder, ec))
        s.initialFolder = HomeFolder();
    FrameHost::FileChoice c = host.chooseFile(s);
    if (!c.path) return {};
    if (s.several && s.mode == FileDialogMode::Open && c.paths.size() > 1) {
        for (const fs::path& p : c.paths)
            if (!FitsPathBuffer(p)) {
                SayTooLong(engine, loop);
                return {};
            }
        return c.paths;
    }
    fs::path p = *c.path;
    if (s.mode == FileDialogMode::Save) {
        // The chooser confirmed the name as typed; one the extension changes is asked again.
        const std::string name = p.filename().string();
        const std::string full = WithDefaultExtension(name, s, c.filterIndex);
        if (full != name) {
            p = p.parent_path() / full;
            if (s.overwritePrompt && fs::exists(p, ec) && !MayOverwrite(engine, loop, full))
                return {};
        }
    }
    if (!FitsPathBuffer(p)) {
        SayTooLong(engine, loop);
        return {};
    }
    return {p};
}

}  // namespace

std::vector<fs::path> ChooseFiles(FrameHost& host, HtmlEngine& engine, EventLoop& loop,
                                  const FileDialogSpec& spec) {
    FileDialogSpec s = spec;
    if (s.initialFolder.empty()) s.initialFolder = host.lastChosenFolder;
    std::vector<fs::path> p = host.hasFileChooser() ? ChooseOnDesktop(host, engine, loop, s)
                                                    : ChooseFiles(engine, loop, s);
    if (!p.empty()) host.lastChosenFolder = p.front().parent_path();
    return p;
}

std::optional<fs::path> ShowFileDialog(FrameHost& host, HtmlEngine& engine, EventLoop& loop,
                                       const FileDialogSpec& spec) {
    FileDialogSpec s = spec;
    s.several = false;
    std::vector<fs::path> p = ChooseFiles(host, engine, loop, s);
    if (p.empty()) return std::nullopt;
    return p.front();
}

std::vector<fs::path> ChooseFiles(HtmlEngine& engine, EventLoop& loop, const FileDialogSpec& spec) {
    CFileDialog dlg(engine, loop, spec);
    dlg.run();
    return dlg.chosen();
}

std::optional<fs::path> ShowFileDialog(HtmlEngine& engine, EventLoop& loop,
                                       const FileDialogSpec& spec) {
    FileDialogSpec s = spec;
    s.several = false;
    CFileDialog dlg(engine, loop, s);
    return dlg.run();
}

}  // namespace dorvath
