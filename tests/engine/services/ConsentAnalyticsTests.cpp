/*
 * Checks when analytics events reach the log file and what a line holds. Two gates are involved,
 * the collection switch and the user's consent, and the tests read the file back from the data
 * folder to see which events passed. Consent and dependency answers come through callbacks some
 * frames after the request, so the tests step the runtime before looking at the result. Restarts
 * are played by replacing the runtime while the data folder stays.
 */
#include "engine/services/AnalyticsService.h"
#include "engine/services/ConsentService.h"
#include "engine/services/EventLog.h"

#include "tests/engine/services/ServiceTestSupport.h"

namespace services_test {
namespace {

class ConsentAndAnalytics : public ServiceTest {
protected:
    engine::ConsentStatus UpdateConsent() {
        Hub().consent().Update({}, nullptr);
        // The configured latency is 0.1 s, or 6 frames; 12 frames leave room for the answer to
        // arrive.
        Seconds(0.2);
        return Hub().consent().status();
    }
    std::vector<std::string> LoggedNames() {
        std::vector<std::string> names;
        for (const std::string& line : Lines(data.path / engine::EventLog::k_fileName)) {
            engine::AnalyticsEvent e;
            // The raw line is printed on failure, so a bad record can be seen as it was written.
            EXPECT_TRUE(engine::EventLog::FromLine(line, e)) << line;
            names.push_back(e.name);
        }
        return names;
    }
};

TEST_F(ConsentAndAnalytics, TheAnswerToTheFormIsRememberedAcrossRuns) {
    config.consent.required = true;
    EXPECT_EQ(UpdateConsent(), engine::ConsentStatus::Required);
    EXPECT_TRUE(Hub().consent().IsConsentFormAvailable());
    std::shared_ptr<engine::ConsentForm> form;
    Hub().consent().LoadForm([&](std::shared_ptr<engine::ConsentForm> f, const engine::FormError*) { form = f; });
    Seconds(0.2);
    ASSERT_TRUE(form);
    int dismissed = 0;
    // Counts dismissals without an error, so a value of 1 means called once and successfully.
    form->Show([&](const engine::FormError* e) { dismissed += e == nullptr; });
    EXPECT_TRUE(Hub().screen().consentFormShowing());
    // Showing the form is not yet consent; collection stays barred until the answer.
    EXPECT_FALSE(Hub().consent().CollectionAllowed());
    Hub().screen().AnswerConsent(true);
    Seconds(0.1);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(Hub().consent().status(), engine::ConsentStatus::Obtained);
    EXPECT_TRUE(Hub().consent().CollectionAllowed());

    // Destroys the old runtime first. Assigning the new one directly would construct it while the
    // old one was still alive.
    rt.reset();
    rt = std::make_unique<engine::Runtime>();
    // Obtained comes straight after the update, with no form shown, so the answer was read from
    // the data folder.
    EXPECT_EQ(UpdateConsent(), engine::ConsentStatus::Obtained);
    EXPECT_TRUE(Hub().consent().CollectionAllowed());
    Hub().consent().Reset();
    EXPECT_EQ(UpdateConsent(), engine::ConsentStatus::Required);
}

TEST_F(ConsentAndAnalytics, EventsAreCollectedOnlyWhileOnAndAfterConsentWhereItIsRequired) {
    struct Case {
        const char* name;
        bool required;
        bool answer;  // what the user says, when asked
        std::vector<std::string> logged;
    };
    // "before" is logged after the consent update but ahead of the answer, so it passes only where
    // consent is not required. "off" is in none of the lists because collection is still disabled
    // then.
    const Case cases[] = {
        {"not required", false, false, {"before", "after"}},
        {"required, accepted", true, true, {"after"}},
        {"required, declined", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old runtime goes before its files do, so it cannot write them again; the new one
        // starts with no stored answer and an empty log.
        rt.reset();
        fs::remove(data.path / "consent.json");
        fs::remove(data.path / engine::EventLog::k_fileName);
        rt = std::make_unique<engine::Runtime>();
        config.consent.required = c.required;
        engine::AnalyticsService& a = Hub().analytics("Ember");
        a.LogEvent("off");  // collection not enabled yet
        a.SetAnalyticsCollectionEnabled(true);
        UpdateConsent();
        a.LogEvent("before");
        if (c.required) {
            Hub().consent().LoadForm([](std::shared_ptr<engine::ConsentForm> f, const engine::FormError*) {
                if (f) f->Show(nullptr);
            });
            Seconds(0.2);
            Hub().screen().AnswerConsent(c.answer);
        }
        // No frame runs between the answer and this event, so the answer has to take effect at
        // once.
        a.LogEvent("after");
        EXPECT_EQ(LoggedNames(), c.logged);
    }
}

TEST_F(ConsentAndAnalytics, EachEventIsOneJsonLineWithTimeProviderNameParametersAndSession) {
    engine::AnalyticsService& a = Hub().analytics("Ember");
    a.SetAnalyticsCollectionEnabled(true);
    a.LogEvent("plain");
    // The string "7" and the integer 7 check that a parameter keeps its type in JSON.
    a.LogEvent("text", "text", std::string("7"));
    a.LogEvent("number", "count", int64_t{7});
    const auto lines = Lines(data.path / engine::EventLog::k_fileName);
    ASSERT_EQ(lines.size(), 3u);
    const nlohmann::json first = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(first["provider"], "Ember");
    EXPECT_EQ(first["name"], "plain");
    EXPECT_TRUE(first["parameters"].empty());
    // The time differs from run to run, so just its length is compared with a sample of the
    // format.
    EXPECT_EQ(first["time"].get<std::string>().size(), std::string("2026-01-01T00:00:00.000Z").size());
    EXPECT_EQ(nlohmann::json::parse(lines[1])["parameters"]["text"], "7");
    EXPECT_EQ(nlohmann::json::parse(lines[2])["parameters"]["count"], 7);
    EXPECT_EQ(nlohmann::json::parse(lines[2])["session"], first["session"]);
    EXPECT_FALSE(first["session"].get<std::string>().empty());
}

TEST_F(ConsentAndAnalytics, ASessionEndsAfterItsTimeOutWithoutEvents) {
    engine::AnalyticsService& a = Hub().analytics("Ember");
    a.SetAnalyticsCollectionEnabled(true);
    // The pauses lie on either side of this 1 s limit: 0.5 s keeps the session and 1.5 s ends it.
    a.SetSessionTimeoutDuration(1);
    a.LogEvent("one");
    const std::string first = a.session();
    Seconds(0.5);
    a.LogEvent("two");
    EXPECT_EQ(a.session(), first);
    Seconds(1.5);
    a.LogEvent("three");
    EXPECT_NE(a.session(), first);
}

TEST_F(ConsentAndAnalytics, TheDependencyCheckAnswersLaterWithTheConfiguredStatus) {
    config.analytics.dependencyStatus = "UnavailableMissing";
    // Starts at a value other than the configured one, so the final check cannot pass unless the
    // callback sets it.
    engine::DependencyStatus got = engine::DependencyStatus::Available;
    int answers = 0;
    Hub().analytics("Ember").CheckAndFixDependenciesAsync([&](engine::DependencyStatus s) { got = s, ++answers; });
    EXPECT_EQ(answers, 0);
    Seconds(0.2);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(got, engine::DependencyStatus::UnavailableMissing);
}

}  // namespace
}  // namespace services_test
