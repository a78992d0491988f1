// The document's song settings (see music_doc.h).
#include "music_doc.h"

#include <memory>

#include "ui/history.h"

namespace {

MusicSettings gMusic;
std::function<void(const MusicSettings&, const MusicSettings&)> gListener;

void Install(const MusicSettings& now) {
    const MusicSettings before = gMusic;
    gMusic = now;
    if (gListener) gListener(gMusic, before);
}

// A change of the song settings: undo and redo put the whole settings back.
class MusicStep : public UndoStep {
public:
    MusicStep(MusicSettings before, MusicSettings after)
        : before_(std::move(before)), after_(std::move(after)) {}
    void Undo() override { Install(before_); }
    void Redo() override { Install(after_); }
    size_t Bytes() const override {
        return sizeof *this + size_t(before_.path.size() + after_.path.size()) * sizeof(QChar) +
               (before_.fitted.size() + after_.fitted.size()) * sizeof(std::pair<int, int>);
    }

private:
    MusicSettings before_, after_;
};

}  // namespace

const MusicSettings& DocumentMusic() { return gMusic; }

void SetDocumentMusic(const MusicSettings& now) { Install(now); }

void ChangeDocumentMusic(const QString& text, const MusicSettings& now) {
    if (now == gMusic) return;
    const MusicSettings before = gMusic;
    Install(now);
    RecordStep(text, std::make_unique<MusicStep>(before, gMusic));
}

void SetMusicListener(std::function<void(const MusicSettings& now, const MusicSettings& before)> listener) {
    gListener = std::move(listener);
}

bool FitBeatsCommand(int, int, const std::vector<double>&) { return false; }
