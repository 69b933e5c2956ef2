// The files of a picture or a video made on several machines, checked before
// they are added up or joined: every file of one request, and every share of
// the orbits (or frame of the video) held by exactly one of them.
#include <algorithm>
#include <map>

#include "app/PictureText.h"
#include "render/image/UsageError.h"
#include "render/jobs/Job.h"

namespace quillon::render {

namespace {

// A run of numbered things a file holds: shares of the orbits, frames.
struct Held {
    uint64_t first, last;
    std::string path;
};

std::string runText(uint64_t first, uint64_t last)
{
    return first == last ? std::to_string(first) : std::to_string(first) + " to " + std::to_string(last);
}

// Sorts the runs and checks that they hold each of 1 to total once; `things`
// names them ("shares", "frames").
void checkCover(std::vector<Held>& runs, uint64_t total, const std::string& things)
{
    std::stable_sort(runs.begin(), runs.end(), [](const Held& a, const Held& b) { return a.first < b.first; });
    std::vector<std::string> missing;
    uint64_t next = 1;
    const Held* before = nullptr;
    for (const Held& run : runs) {
        if (run.first < next)
            throw UsageError(run.path + ": holds " + runText(run.first, std::min(run.last, next - 1)) + " of the " +
                             std::to_string(total) + " " + things + " again, as " + before->path + " does");
        if (run.first > next)
            missing.push_back(runText(next, run.first - 1));
        next = run.last + 1;
        before = &run;
    }
    if (next <= total)
        missing.push_back(runText(next, total));
    if (!missing.empty()) {
        std::string list;
        for (const std::string& m : missing)
            list += (list.empty() ? "" : ", ") + m;
        throw UsageError("no file holds " + list + " of the " + std::to_string(total) + " " + things +
                         ": every one is needed");
    }
}

// Every file's text must be the first's but for the keys that tell its part.
void checkSameRequest(const std::string& path, const TextChunks& text, const std::string& firstPath,
                      const TextChunks& firstText)
{
    if (text == firstText)
        return;
    std::map<std::string, std::string> first(firstText.begin(), firstText.end()), own(text.begin(), text.end());
    std::string key;
    for (const auto& [name, value] : own)
        if (const auto found = first.find(name); found == first.end() || found->second != value) {
            key = name;
            break;
        }
    for (const auto& [name, value] : first)
        if (key.empty() && !own.count(name))
            key = name;
    throw UsageError(path + ": made of another request than " + firstPath +
                     (key.empty() ? std::string(" (their texts differ)") : " (its " + key + " differs)"));
}

}  // namespace

CheckedShares checkedShares(const std::vector<std::string>& paths)
{
    const std::string shardKey = std::string(kPictureKeyPrefix) + "shard";
    CheckedShares checked;
    std::vector<Held> runs;
    TextChunks firstText;
    uint64_t count = 0;
    for (const std::string& path : paths) {
        TextChunks text;
        const StoredCounts stored = readStoredHeader(path, text);
        const std::optional<OrbitShare>& share = stored.settings.run.shard;
        if (!share)
            throw UsageError(path + ": the counts of a whole picture, not of a share of one (made without --shard)");
        std::erase_if(text, [&](const auto& chunk) { return chunk.first == shardKey; });
        const TextChunks& request = text;
        if (runs.empty()) {
            checked.settings = stored.settings;
            checked.settings.run.shard.reset();
            checked.caption = stored.caption;
            firstText = request;
            count = share->count;
        } else if (share->count != count) {
            throw UsageError(path + ": a share of " + std::to_string(share->count) + ", but " + runs.front().path +
                             " is a share of " + std::to_string(count));
        }
        checkSameRequest(path, request, runs.empty() ? path : runs.front().path, firstText);
        runs.push_back({share->index, share->index, path});
    }
    checkCover(runs, count, "shares");
    for (const Held& run : runs)
        checked.paths.push_back(run.path);
    return checked;
}

std::vector<VideoPart> checkedParts(const std::vector<std::string>& paths)
{
    std::vector<VideoPart> parts;
    std::vector<Held> runs;
    for (const std::string& path : paths) {
        VideoPart part = readVideoPart(path);
        if (!parts.empty())
            checkSameRequest(path, part.wholeText, parts.front().path, parts.front().wholeText);
        runs.push_back({part.video.part->first, part.video.part->last, path});
        parts.push_back(std::move(part));
    }
    const uint64_t frames = parts.front().video.frames();
    checkCover(runs, frames, "frames");
    std::vector<VideoPart> ordered;
    for (const Held& run : runs)
        ordered.push_back(*std::find_if(parts.begin(), parts.end(), [&](const VideoPart& p) { return p.path == run.path; }));
    return ordered;
}

}  // namespace quillon::render
