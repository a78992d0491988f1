// The files a stage names (see stage_files.h).
#include "stage_files.h"

#include <sys/stat.h>

#include <map>

#include "platform/os/tr_text.h"

// An absolute "mod" (starting with '/') comes back as it is; otherwise it is joined to the stage
// path up to and including its last '/'. For example, "/x/show.stage" with "a.mod" gives
// "/x/a.mod", while a stage path with no '/' leaves "a.mod" as it is.
std::string DancerModPath(const std::string& stagePath, const std::string& mod) {
    if (!mod.empty() && mod[0] == '/') return mod;
    const size_t slash = stagePath.rfind('/');
    return slash == std::string::npos ? mod : stagePath.substr(0, slash + 1) + mod;
}

bool CheckStageFiles(const std::string& stagePath, Stage* stage, std::vector<std::string>* notices,
                     std::string* error) {
    // The stage file's own device and inode let a dancer that names the stage be caught however
    // its path is spelled; when this stat fails, that check is skipped.
    struct stat self {};
    const bool haveSelf = stat(stagePath.c_str(), &self) == 0;
    // What each file is, looked at once however many dancers share it.
    enum Kind { Regular, Missing, Other };
    std::map<std::string, Kind> kinds;
    // Counted by the "mod" text, not the resolved path, so each spelling of a left-out file gets
    // its own notice.
    std::map<std::string, int> leftOut;
    std::vector<std::string> order;  // the files left out, as first named
    std::vector<StageDancer> kept;
    for (const StageDancer& d : stage->dancers) {
        const std::string path = DancerModPath(stagePath, d.mod);
        auto it = kinds.find(path);
        if (it == kinds.end()) {
            struct stat st {};
            Kind kind = Regular;
            // A failed stat for any reason counts as missing.
            if (stat(path.c_str(), &st) != 0) {
                kind = Missing;
            } else if (haveSelf && st.st_dev == self.st_dev && st.st_ino == self.st_ino) {
                if (error)
                    *error = FillArgs(
                        KavTr("Stage", "ステージが自分自身を踊り手の振り付けに指定しています（%1）。"),
                        {d.mod});
                return false;
            } else if (S_ISDIR(st.st_mode)) {
                if (error)
                    *error = FillArgs(KavTr("Stage", "踊り手の振り付けにフォルダが指定されています（%1）。"),
                                      {d.mod});
                return false;
            } else if (!S_ISREG(st.st_mode)) {
                kind = Other;
            }
            it = kinds.emplace(path, kind).first;
        }
        // Only regular files keep their dancers; missing and other files are counted for the
        // notices.
        if (it->second == Regular) {
            kept.push_back(d);
            continue;
        }
        // The first dancer naming a left-out file puts it in order, so the notices follow the
        // stage's order.
        if (leftOut[d.mod]++ == 0) order.push_back(d.mod);
    }
    for (const std::string& mod : order) {
        const bool missing = kinds[DancerModPath(stagePath, mod)] == Missing;
        notices->push_back(
            FillArgs(missing ? KavTr("Stage", "%1 が見つからないため、踊り手 %2 人を除きました。")
                             : KavTr("Stage", "%1 は普通のファイルではないため、踊り手 %2 人を除きました。"),
                     {mod, std::to_string(leftOut[mod])}));
    }
    // The dancers are replaced only here, so a refusal above leaves stage->dancers as it was read.
    stage->dancers = std::move(kept);
    return true;
}
