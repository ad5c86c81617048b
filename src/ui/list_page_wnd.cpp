#include "ui/list_page_wnd.h"

#include <algorithm>
#include <set>
#include <string>

#include "data/c_format.h"
#include "data/run_stats.h"
#include "formats/file_bytes.h"
#include "formats/file_formats.h"
#include "formats/run_import.h"
#include "formats/track_file.h"
#include "formats/xml_file.h"
#include "tiles/tile_service.h"
#include "ui/failed_operation.h"
#include "ui/file_dialog.h"
#include "ui/map_line.h"
#include "ui/message_dialog.h"
#include "ui/messages.h"
#include "ui/texts.h"

namespace dorvath {

CListPageWnd::CListPageWnd(EventLoop& loop, HtmlEngine& engine, WindowHandle mainWnd,
                           TrackDatabase& db, AppState& state)
    : MessageTarget(loop),
      engine_(engine),
      mainWnd_(mainWnd),
      db_(db),
      state_(state),
      calendar_(engine, loop, kFrame, handle()),
      tracks_(engine, loop, kFrame, views_.dayTracks, state.settings),
      laps_(engine, loop, kFrame, views_.trackLaps, state.settings),
      points_(engine, loop, kFrame, views_.trackPoints, state.settings),
      splits_(engine, kFrame, state.settings),
      chart_(engine, loop, kFrame, handle(), state.settings),
      map_(engine, kMapFrame),
      external_({.loadBegin = {},
                 .loadComplete = [this] { this->loop().post(handle(), WM_MAP_LOADED); },
                 .move = {},
                 .moveEnd = {},
                 .rightClick =
                     [this](double lat, double lng, int x, int y) {
                         map_.keepRightClick(lat, lng);
                         this->loop().post(handle(), WM_MAP_RCLICK, RightClickParam(x, y));
                     },
                 .routeClick = [this](int objid) { openRouteRun(objid); }}),
      routes_(map_, state.file(CMapRoutes::kFileName)),
      playback_({loop, handle(), engine, kFrame, map_, views_.mapPoints,
                 [this] {
                     const Track* open = tracks_.openTrack();
                     return open && open->numofpt >= 2;
                 },
                 [this] { return engine_.input().frameSize(kMapFrame); }}) {
    mapLinePath = state.file("log.xml");
}

CListPageWnd::~CListPageWnd() {
    engine_.events().clearFileTarget(this);
    engine_.events().detach(kMapFrame, this);
    engine_.events().detach(kFrame, this);
}

void CListPageWnd::create() {
    engine_.loadPage(kFrame, "204");
    engine_.events().attach(kFrame, this);
    // The map page draws without the network, so it follows load.html at once; the probe
    // only tells it whether fresh tiles can come.
    engine_.loadUrl(kMapFrame, "Html/load.html");
    engine_.loadUrl(kMapFrame, "Html/maps.html");
    engine_.events().attach(kMapFrame, this);  // its external calls
    engine_.events().setFileTarget(this);
    probe_ = std::make_unique<MapProbe>(mapServiceAddress,
                                        [this] { loop().post(handle(), WM_MAP_SERVICE); });
    tracks_.setup();
    laps_.setup();
    points_.setup();
    tracks_.fill();
    laps_.fill();
    points_.refresh();
    reloadMarks();
    calendar_.goToday();
    setMonthLabel();
    setTrackCount();
}

void CListPageWnd::switchLowerTab(int n) {
    if (n < 1 || n > 3) return;
    const std::string c = std::to_string(lowerTab_), next = std::to_string(n);
    // The selected tab is the one "div.selected" inside "listpage": tab c. Addressing it
    // by id keeps the page's kept state right when it is rebuilt after a reload.
    engine_.removeAttribute(kFrame, Id("ltab" + c), "class");
    engine_.setAttribute(kFrame, Id("ltab" + next), "class", "selected");
    engine_.setStyle(kFrame, Id("list" + c), "display", "none");
    lowerTab_ = n;
    engine_.setStyle(kFrame, Id("list" + next), "display", "block");
}

void CListPageWnd::setMonthLabel() {
    engine_.setText(kFrame, Id("calendardate"), calendar_.monthLabel());
}

void CListPageWnd::setTrackCount() {
    engine_.setText(kFrame, Id("tracknum"), TrFormat("合計 %d 履歴", tracks_.count()));
}

void CListPageWnd::reloadMarks() {
    const Result<> read = TryDatabase([&] { calendar_.loadMarks(db_); });
    if (!read) calendar_.setMarks({});  // a database that cannot be read: no marks
    calendar_.rebuild();
    if (!read) databaseFailed(read.reason);
}

void CListPageWnd::loadPoints(const std::function<void()>& read, bool laps) {
    CLoadingDlg loading(engine_, loadingOptions);
    loading.start(kLoadingCover);
    // What could be read stays; what cannot be read shows empty lists.
    const Result<> done = TryDatabase(read);
    points_.refresh();
    if (laps) laps_.fill();
    if (views_.trackPoints.size() > 1) showOpenedPoints();
    loading.end();
    if (!done) databaseFailed(done.reason);
}

void CListPageWnd::databaseFailed(const std::string& reason) {
    EndFailedOperation(engine_, loop(), FailedOperation::Database, reason);
}

void CListPageWnd::clearViews(bool keepLaps) {
    views_.trackPoints.clear();
    points_.refresh();
    if (!keepLaps) {
        views_.trackLaps.clear();
        laps_.fill();
    }
    chart_.clear();
    splits_.clear();
    playback_.clear();
}

void CListPageWnd::showOpenedPoints() {
    chart_.build(views_.trackPoints);
    splits_.show(views_.trackPoints);
    views_.mapPoints = ThinMapPoints(views_.trackPoints);
    putMapLine();
    playback_.reset();
}

void CListPageWnd::putMapLine() {
    const Result<> written = WriteMapLine(mapLinePath, views_.mapPoints);
    if (written) return map_.putTKLine(mapLineUrl);
    // log.xml still holds the run before: no line rather than the wrong one.
    map_.clrTKLine();
    EndFailedOperation(engine_, loop(), FailedOperation::MapLine, written.reason);
}

void CListPageWnd::reloadDay() {
    routes_.hide();  // a day opened: the map of its runs again
    views_.dayTracks.clear();
    clearViews(false);
    const Result<> read =
        TryDatabase([&] { views_.dayTracks = db_.tracksOfDay(calendar_.selectedDay()); });
    tracks_.fill();
    setTrackCount();
    if (!read) databaseFailed(read.reason);
}

void CListPageWnd::openRun() {
    const int mark = tracks_.state().selectionMark;
    if (mark < 0 || mark >= tracks_.count()) return;
    clearViews(false);
    tracks_.setOpenRow(mark);
    const int tkid = views_.dayTracks[mark].objid;
    loadPoints(
        [&] {
            views_.trackPoints = db_.trackPoints(tkid);
            views_.trackLaps = db_.trackLaps(tkid);
        },
        true);
}

void CListPageWnd::showDay(double day) {
    calendar_.selectDay(day);
    setMonthLabel();
    reloadDay();
}

bool CListPageWnd::openStoredRun(int objid) {
    for (int row = 0; row < tracks_.count(); ++row) {
        if (views_.dayTracks[row].objid != objid) continue;
        engine_.widgets().setListSelection(kFrame, tracks_.ctl(), {row}, row);
        engine_.widgets().ensureListRowVisible(kFrame, tracks_.ctl(), row);
        openRun();
        return true;
    }
    return false;
}

void CListPageWnd::toggleRoutes(CMapRoutes::Span span) {
    if (routes_.shown() == span) return routes_.hide();
    const double from =
        span == CMapRoutes::Span::All ? -1e9 : OleDateFromFields(calendar_.year(), 1, 1);
    const double to =
        span == CMapRoutes::Span::All ? 1e9 : OleDateFromFields(calendar_.year() + 1, 1, 1);
    std::vector<RouteRow> rows;
    // Older runs get their lines first, under the loading dialog with its count.
    if (!RunDatabaseStep(engine_, loop(), [&] {
            if (!db_.runsWithoutRoutes().empty()) {
                CLoadingDlg loading(engine_, loadingOptions);
                loading.start(kLoadingCover);
                db_.fillMissingRoutes(
                    [&](int done, int total) { loading.setProgress(done, total); });
                loading.end();
            }
            rows = db_.routesBetween(from, to);
        }))
        return;
    routes_.show(span, rows);  // a file that cannot be written shows no routes, as log.xml
}

void CListPageWnd::openRouteRun(int objid) {
    Track run;
    if (!RunDatabaseStep(engine_, loop(), [&] {
            if (!db_.findTrack(objid, run)) run.objid = 0;
        }))
        return;
    if (run.objid == 0) return;  // deleted since the lines were drawn
    showDay(RunDay(run.stime));
    openStoredRun(objid);
}

void CListPageWnd::showPoint(int sindex) {
    if (sindex < 0 || sindex >= static_cast<int>(views_.trackPoints.size())) return;
    const TrackPoint& p = views_.trackPoints[sindex];
    map_.setCenter(p.lat, p.lng, 18);
    map_.showAnimationPoint(p.lat, p.lng);
}

void CListPageWnd::openLap() {
    const int mark = laps_.state().selectionMark;
    if (mark < 0 || mark >= laps_.count()) return;
    const Lap lap = views_.trackLaps[mark];
    clearViews(true);
    loadPoints([&] { views_.trackPoints = db_.lapPoints(lap.tkid, lap.si, lap.ei); }, false);
}

void CListPageWnd::deleteRuns() {
    engine_.hidePopup(kFrame, Id("tkmenu"));
    if (ShowMessageDialog(engine_, loop(), kMessagePageYesNo,
                          Tr("ログデータを消去してよろしいですか？")) != 1)
        return;
    const Track* open = tracks_.openTrack();
    int openId = open ? open->objid : 0;
    const bool hadOpen = open != nullptr;
    const std::set<int> selected = tracks_.state().selected;
    std::optional<std::string> failure;
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        const int row = *it;
        if (row < 0 || row >= tracks_.count()) continue;
        const int objid = views_.dayTracks[row].objid;
        if (hadOpen && objid == openId) {
            tracks_.setOpenRow(-1);
            openId = 0;
            clearViews(false);
        }
        if (const Result<> deleted = TryDatabase([&] { db_.deleteTrack(objid); }); !deleted) {
            if (!failure) failure = deleted.reason;
            continue;  // still stored: its row stays
        }
        engine_.widgets().deleteListRow(kFrame, tracks_.ctl(), row);
        auto& day = views_.dayTracks;
        day.erase(std::remove_if(day.begin(), day.end(),
                                 [objid](const Track& t) { return t.objid == objid; }),
                  day.end());
    }
    tracks_.refresh();
    int openRow = -1;
    for (int i = 0; hadOpen && openId != 0 && i < tracks_.count(); ++i)
        if (views_.dayTracks[i].objid == openId) openRow = i;
    tracks_.setOpenRow(openRow);
    if (openRow < 0) {
        loop().post(handle(), WM_RELOAD_DAY);
        reloadMarks();
    }
    setTrackCount();
    if (failure) databaseFailed(*failure);
}

std::optional<std::filesystem::path> CListPageWnd::choose(FileDialogMode mode,
                                                          std::vector<FileFilter> filters,
                                                          const std::string& ext) {
    FileDialogSpec spec;
    spec.mode = mode;
    spec.filters = std::move(filters);
    spec.defaultExt = ext;
    spec.overwritePrompt = true;
    return chooseFile ? chooseFile(spec) : ShowFileDialog(engine_, loop(), spec);
}

std::optional<std::filesystem::path> CListPageWnd::choose(FileDialogMode mode,
                                                          const FileFormat& format) {
    return choose(mode, FiltersFor(format.label, format.suffix), format.suffix);
}

void CListPageWnd::exportRun(const FileFormat& format) {
    engine_.hidePopup(kFrame, Id("tkmenu"));
    auto path = choose(FileDialogMode::Save, format);
    if (!path) return;
    // The run of the row last selected, taken after the dialog as the user left the list.
    const int mark = tracks_.state().selectionMark;
    if (mark < 0 || mark >= tracks_.count()) return;
    // The exports write their file only once all points were read: a failed one leaves
    // nothing behind.
    const ExportResult r =
        format.write({*path, views_.dayTracks[mark]}, db_, UtcOffsetMinutes(state_.settings));
    if (!r) EndFailedOperation(engine_, loop(), FailedOperation::Export, r.reason);
}

void CListPageWnd::saveTrackFile() {
    if (tracks_.count() == 0) return;
    auto path = choose(FileDialogMode::Save, TrackFileFormat());
    if (!path) return;
    const ListViewState st = tracks_.state();
    if (st.selectionMark < 0) return;
    std::vector<Track> chosen;
    for (int row : st.selected)
        if (row >= 0 && row < tracks_.count()) chosen.push_back(views_.dayTracks[row]);
    // The file is replaced only when all of it was written.
    const SaveResult r = SaveTrackFile(*path, chosen, db_);
    if (!r) EndFailedOperation(engine_, loop(), FailedOperation::TrackFileSave, r.reason);
}

void CListPageWnd::openTrackFile() {
    // The track file first, then each file of other programs that the importer reads,
    // then all of them at once.
    std::vector<FileFilter> filters = FiltersFor(TrackFileFormat().label, "trk");
    std::string all = FormatPattern(TrackFileFormat());
    for (const FileFormat& f : FileFormats()) {
        if (!f.read) continue;
        all += ";" + FormatPattern(f);
        filters.insert(filters.end() - 1,
                       {std::string(f.label) + " (" + FormatPattern(f) + ")", FormatPattern(f)});
    }
    filters.insert(filters.end() - 1, {"Run Files (" + all + ")", all});
    FileDialogSpec spec;
    spec.mode = FileDialogMode::Open;
    spec.filters = std::move(filters);
    spec.defaultExt = "trk";
    spec.several = true;
    std::vector<std::filesystem::path> paths;
    if (chooseFiles) {
        paths = chooseFiles(spec);
    } else if (chooseFile) {  // one file at a time
        if (auto p = chooseFile(spec)) paths.push_back(*p);
    } else {
        paths = ChooseFiles(engine_, loop(), spec);
    }
    // Track files open as before; the others come in together under one loading dialog.
    std::vector<std::filesystem::path> others;
    for (const std::filesystem::path& p : paths) {
        if (isTrackFile(p))
            openTrackFile(p);
        else
            others.push_back(p);
    }
    if (!others.empty()) importFiles(others);
}

bool CListPageWnd::isTrackFile(const std::filesystem::path& path) {
    const Result<std::string> head = ReadRegularFile(path, 4096, true);
    return RecogniseFormat(head ? std::string_view(*head) : std::string_view(),
                           path.filename().string()) == &TrackFileFormat();
}

void CListPageWnd::openTrackFile(const std::filesystem::path& path) {
    // Each run is stored whole or not at all; those stored before a bad one stay.
    const ImportResult r = OpenTrackFile(path, db_);
    // A file that cannot be read changes nothing: the day and the open run stay.
    if (r->opened) {
        loop().post(handle(), WM_RELOAD_DAY);
        reloadMarks();
    }
    if (!r) EndFailedOperation(engine_, loop(), FailedOperation::TrackFileOpen, r.reason);
}

void CListPageWnd::importFiles(const std::vector<std::filesystem::path>& paths) {
    std::vector<std::string> problems;
    const std::vector<std::filesystem::path> files = ImportableFiles(paths, problems);
    RunImporter importer(db_, UtcOffsetMinutes(state_.settings));
    CLoadingDlg loading(engine_, loadingOptions);
    loading.start(kLoadingCover);
    ImportTally tally = ImportFiles(importer, files, [&](int done, int total) {
        if (total > 1) loading.setProgress(done, total);
    });
    loading.end();
    for (std::string& p : problems) tally.refusals.push_back(std::move(p));
    endImport(tally);
}

void CListPageWnd::onFileChunk(const FileChunk& c) {
    DroppedFiles::Step s = dropped_.add(c);
    if (s.whole) {
        RunImporter importer(db_, UtcOffsetMinutes(state_.settings));
        dropTally_.add(s.whole->name, importer.importBytes(s.whole->name, s.whole->bytes));
    }
    if (!s.refused.empty()) dropTally_.refusals.push_back(std::move(s.refused));
    if (!s.dropEnds) return;
    ImportTally tally = std::move(dropTally_);
    dropTally_ = {};
    endImport(tally);
}

void CListPageWnd::endImport(ImportTally& tally) {
    if (tally.imported > 0) {
        loop().post(handle(), WM_RELOAD_DAY);
        reloadMarks();
    }
    if (tally.refusals.empty()) return;
    std::string why = tally.refusals[0];
    for (size_t i = 1; i < std::min<size_t>(tally.refusals.size(), 3); ++i)
        why += "; " + tally.refusals[i];
    if (tally.refusals.size() > 3) why += CFormat("; and %u more", tally.refusals.size() - 3);
    EndFailedOperation(engine_, loop(), FailedOperation::TrackFileOpen, why);
}

bool CListPageWnd::onButtonClick(const ClickEvent& e) {
    if (playback_.onButton(e.id)) return true;
    if (e.id == "lastmon") {
        calendar_.previousMonth();
        setMonthLabel();
    } else if (e.id == "nextmon") {
        calendar_.nextMonth();
        setMonthLabel();
    } else if (e.id == "today") {
        calendar_.goToday();
        setMonthLabel();
    } else if (e.id == "ontkdel") {
        deleteRuns();
    } else if (const FileFormat* f =
                   e.id.rfind("ontk", 0) == 0 ? FindFileFormat(e.id.substr(4)) : nullptr;
               f && f->write) {
        exportRun(*f);
    } else if (e.id == "allroutes") {
        toggleRoutes(CMapRoutes::Span::Year);
    } else if (e.id == "allhistory") {
        toggleRoutes(CMapRoutes::Span::All);
    } else if (e.id == "tksave") {
        saveTrackFile();
    } else if (e.id == "tkopen") {
        openTrackFile();
    } else {
        return false;
    }
    return true;
}

void CListPageWnd::onPageCommand(const CommandEvent& e) {
    if (e.id == "ltab1") switchLowerTab(1);
    if (e.id == "ltab2") switchLowerTab(2);
    if (e.id == "ltab3") switchLowerTab(3);
}

void CListPageWnd::onWidget(const WidgetEvent& e) {
    using K = WidgetEvent::Kind;
    switch (e.ctl) {
        case CCalendarCtrl::kControl:
            if (e.kind == K::Size) calendar_.onSize(e.width, e.height);
            if (e.kind == K::MouseDown && (e.keys & kMkLButton)) calendar_.onMouseDown(e.x, e.y);
            break;
        case CTrackList::kControl:
            tracks_.onWidget(e);
            if (e.kind == K::DoubleClick) openRun();
            if (e.kind == K::RightClick && tracks_.state().selectionMark >= 0)
                engine_.showPopup(kFrame, Id("tkmenu"), e.pageX, e.pageY);
            break;
        case CLapList::kControl:
            laps_.onWidget(e);
            if (e.kind == K::DoubleClick) openLap();
            break;
        case TrackChartView::kControl:
            chart_.onWidget(e);
            break;
        case CPointList::kControl: {
            points_.onWidget(e);
            const int mark = points_.state().selectionMark;
            if (e.kind == K::Click && mark >= 0 && mark < points_.count()) {
                const TrackPoint& p = views_.trackPoints[mark];
                map_.setCenter(p.lat, p.lng, 18);
                map_.showAnimationPoint(p.lat, p.lng);
            }
            break;
        }
        default:
            break;
    }
}

std::int64_t CListPageWnd::onMessage(const Message& m) {
    switch (m.id) {
        case WM_MAP_LOADED:
            // The pages were never disabled for the map; enabling again is harmless. A map
            // page that (re)loaded while a run is open gets its line again.
            engine_.input().enablePage("main", true);
            map_.setMapService(mapServiceReachable_);
            if (tracks_.openTrack() && views_.mapPoints.size() > 1 && views_.trackPoints.size() > 1)
                putMapLine();
            break;
        case WM_MAP_SERVICE:
            mapServiceReachable_ = true;
            map_.setMapService(true);
            break;
        case WM_MAP_RCLICK:
            break;  // kept in the bridge; nothing shows it
        case WM_RELOAD_DAY:
            reloadDay();
            break;
        case WM_SHOW_MAP_POINT:
            if (auto* p = std::any_cast<MapPoint>(&m.data)) {
                map_.showAnimationPoint(p->lat, p->lng);
            }
            break;
        case WM_DOWNLOAD_DONE:
            // New runs: the selected day's list and the marks of every day.
            loop().post(handle(), WM_RELOAD_DAY);
            reloadMarks();
            break;
        default:
            break;
    }
    return 0;
}

void CListPageWnd::onTimer(int timerId) {
    if (timerId == CTrackPlayback::kTimerId) playback_.onTimer();
}

void CListPageWnd::onExternal(const ExternalCall& c) {
    if (c.frame == kMapFrame) (void)external_.call(c);
}

}  // namespace dorvath
