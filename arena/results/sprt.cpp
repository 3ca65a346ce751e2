#include "arena/results/sprt.h"

#include "arena/results/number_text.h"

#include <QJsonArray>
#include <QString>

#include <cmath>

namespace arena {

namespace {

// The score of one game that a pair of games with i half-points gives.
double pairScore(int i) {
    return i / 4.0;
}

// The mean and the variance of the pair scores, each pair weighing as
// `weights` say.
struct Moments {
    double mean = 0.0;
    double variance = 0.0;
};

Moments moments(const std::array<double, 5> &weights) {
    double total = 0.0;
    double sum = 0.0;
    for (int i = 0; i < 5; ++i) {
        total += weights[i];
        sum += weights[i] * pairScore(i);
    }
    Moments m;
    m.mean = sum / total;
    for (int i = 0; i < 5; ++i)
        m.variance += weights[i] * (pairScore(i) - m.mean) * (pairScore(i) - m.mean);
    m.variance /= total;
    return m;
}

std::array<double, 5> weightsOf(const Pentanomial &pairs) {
    std::array<double, 5> weights{};
    for (int i = 0; i < 5; ++i)
        weights[i] = static_cast<double>(pairs.counts[i]);
    return weights;
}

// The Elo difference at which one game scores `score`; none at 0 or 1 and
// beyond, where it is infinite.
std::optional<double> eloOf(double score) {
    if (!(score > 0.0 && score < 1.0))
        return std::nullopt;
    return -400.0 * std::log10(1.0 / score - 1.0);
}

}  // namespace

long long Pentanomial::pairs() const {
    long long total = 0;
    for (long long count : counts)
        total += count;
    return total;
}

Pentanomial Pentanomial::mirrored() const {
    Pentanomial other;
    for (int i = 0; i < 5; ++i)
        other.counts[i] = counts[4 - i];
    return other;
}

std::string Pentanomial::text() const {
    std::string text;
    for (int i = 0; i < 5; ++i)
        text += (i ? "-" : "") + std::to_string(counts[i]);
    return text;
}

double eloScore(double elo) {
    return 1.0 / (1.0 + std::pow(10.0, -elo / 400.0));
}

// The interval is the mean pair score plus or minus 1.96 standard errors,
// the variance being that of the pairs counted, each bound then taken to
// the Elo scale.
PairElo pairElo(const Pentanomial &pairs) {
    const long long n = pairs.pairs();
    if (n == 0)
        return {};
    const Moments m = moments(weightsOf(pairs));
    const double margin = 1.96 * std::sqrt(m.variance / static_cast<double>(n));
    return {eloOf(m.mean), eloOf(m.mean - margin), eloOf(m.mean + margin),
            m.mean,        m.mean - margin,        m.mean + margin};
}

// The generalized SPRT on pair scores. Each map pair gives a score x of 0,
// 1/4, 1/2, 3/4 or 1 (A's points over its two games, halved), and under a
// hypothesis of an Elo difference e its expected value is the logistic
// s(e) = 1 / (1 + 10^(-e/400)). For N pairs, the mean score m is close to
// normal with variance v / N, v being the variance of one pair's score,
// which is estimated from the pairs themselves. The log-likelihood ratio
// of two normals of means s1 = s(elo1) and s0 = s(elo0) at m is then
//
//     LLR = N (s1 - s0) (2 m - s0 - s1) / (2 v).
//
// A sample without spread (every pair split 1-1, as between two equal
// players that the seat decides) would make v zero; like the ratings'
// virtual draw, one virtual pair spread evenly over the five outcomes is
// added to the counts for v alone, which keeps it positive and fades as
// the pairs grow. m is the mean of the pairs played.
double sprtLlr(const Pentanomial &pairs, double elo0, double elo1) {
    const long long n = pairs.pairs();
    if (n == 0)
        return 0.0;
    const double mean = moments(weightsOf(pairs)).mean;
    std::array<double, 5> withVirtual = weightsOf(pairs);
    for (double &weight : withVirtual)
        weight += 0.2;
    const double variance = moments(withVirtual).variance;
    const double s0 = eloScore(elo0);
    const double s1 = eloScore(elo1);
    return static_cast<double>(n) * (s1 - s0) * (2.0 * mean - s0 - s1) / (2.0 * variance);
}

SprtTest::SprtTest(const SprtSettings &settings) : settings(settings) {}

double SprtTest::lower() const {
    return std::log(settings.beta / (1.0 - settings.alpha));
}

double SprtTest::upper() const {
    return std::log((1.0 - settings.beta) / settings.alpha);
}

void SprtTest::update(const Pentanomial &pairs) {
    counted = pairs.pairs();
    current = sprtLlr(pairs, settings.elo0, settings.elo1);
    history.push_back(current);
    if (decided != SprtDecision::None)
        return;
    if (current >= upper())
        decided = SprtDecision::H1;
    else if (current <= lower())
        decided = SprtDecision::H0;
}

QJsonObject SprtTest::summary(const std::string &player, const std::string &opponent) const {
    QJsonArray llrs;
    for (double llr : history)
        llrs.append(rounded(llr, 1000.0));
    const char *decision = decided == SprtDecision::H0   ? "H0"
                           : decided == SprtDecision::H1 ? "H1"
                                                         : "none";
    return QJsonObject{{"player", QString::fromStdString(player)},
                       {"opponent", QString::fromStdString(opponent)},
                       {"elo0", settings.elo0},
                       {"elo1", settings.elo1},
                       {"alpha", settings.alpha},
                       {"beta", settings.beta},
                       {"llr", rounded(current, 1000.0)},
                       {"lower", rounded(lower(), 1000.0)},
                       {"upper", rounded(upper(), 1000.0)},
                       {"decision", decision},
                       {"pairs", static_cast<double>(counted)},
                       {"llr_history", llrs}};
}

std::string SprtTest::line() const {
    return sprtLine(summary(std::string(), std::string()));
}

std::string sprtLine(const QJsonObject &sprt) {
    const auto number = [&](const char *key) { return sprt[QLatin1String(key)].toDouble(); };
    const long long counted = static_cast<long long>(number("pairs"));
    const double llr = number("llr");
    const std::string head =
        "SPRT [" + format("%g", number("elo0")) + ", " + format("%g", number("elo1")) + "]: ";
    const std::string after =
        " after " + std::to_string(counted) + (counted == 1 ? " pair" : " pairs");
    const QString decision = sprt["decision"].toString();
    if (decision != "H0" && decision != "H1")
        return head + "no decision (LLR " + format("%.2f", llr) + ", bounds " +
               format("%.2f", number("lower")) + " and " + format("%.2f", number("upper")) + ")" +
               after;
    const bool h1 = decision == "H1";
    const std::string accepted = h1 ? "H1 accepted" : "H0 accepted";
    const double bound = number(h1 ? "upper" : "lower");
    if (h1 ? llr >= bound : llr <= bound)
        return head + accepted + " (LLR " + format("%.2f", llr) + (h1 ? " >= " : " <= ") +
               format("%.2f", bound) + ")" + after;
    // The games still being played at the decision moved the LLR back: the
    // decision stands at the first pair that reached the bound.
    long long at = 0;
    for (const QJsonValue &value : sprt["llr_history"].toArray()) {
        ++at;
        if (h1 ? value.toDouble() >= bound : value.toDouble() <= bound)
            break;
    }
    return head + accepted + " at pair " + std::to_string(at) + " (LLR " + format("%.2f", llr) +
           " after all " + std::to_string(counted) + ", bound " + format("%.2f", bound) + ")";
}

std::string SprtTest::progress() const {
    return "LLR " + format("%.2f", current) + " [" + format("%.2f", lower()) + ", " +
           format("%.2f", upper()) + "]";
}

}  // namespace arena
