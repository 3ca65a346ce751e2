#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include <optional>
#include <string>
#include <vector>

namespace arena {

class ResultsMerge;
struct RunRecord;

// What the files of a merge hold of the plans that their summaries record.
struct PlanCheck {
    // Why the files cannot be merged as they are (exit status 2): they hold
    // games of different plans, or games of no plan read; empty when they
    // can.
    std::string refusal;
    // One line per plan whose games are not all there: how many are
    // missing, and of which shards.
    std::vector<std::string> missing;
    long long planned = 0;            // the games of all plans (of a decided SPRT: those played)
    bool interrupted = false;         // a run was interrupted, and its games are not all there
    QJsonArray plans;                 // the distinct plans read, without their shards
    std::optional<QJsonObject> sprt;  // the SPRT of the last run, with one plan that has one
};

// Checks the games that `merge` read against the plans of its summaries:
// a merge refuses files of two plans, unless with `combine`, where
// several plans may be merged, each distinct game counted once, and then
// one name must stand for one program in all of them. Runs of one plan
// but for their shards are slices of one tournament. Only the keys of the
// planned games are held, one at a time per plan and once each for the
// whole merge.
PlanCheck checkPlans(const ResultsMerge &merge, bool combine);

// The settings that the summaries of all `runs` share, but for the shard
// and the jobs, in which slices of one tournament differ; nothing when
// they differ otherwise, or there are none.
std::optional<QJsonObject> sharedSettings(const std::vector<RunRecord> &runs);

}  // namespace arena
