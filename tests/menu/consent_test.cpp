// The consent dialog across app starts: offered until answered, the game paused while it is open.
#include <gtest/gtest.h>

#include "menu/consent_script.h"
#include "tests/menu/menu_fixture.h"

namespace skyramp::testing {
namespace {

// The field "dialog": 2 points at the child with id 2, which starts inactive, so finding it shown
// proves that the script switched it on.
const char* const consent_scene = R"({"objects": [
  {"id": 1, "name": "Consent", "components": [{"type": "ConsentScript", "fields": {
     "PrivacyPolicy": "https://example.com/privacy", "dialog": 2}}],
   "children": [{"id": 2, "name": "Dialog", "active": false}]}]})";

class ConsentTest : public MenuTest {
protected:
    /// One app start: the dialog decides on its first frame.
    void start() {
        // Lines logged by an earlier start would otherwise satisfy or break the log checks made
        // after this one.
        h.log().lines.clear();
        ASSERT_TRUE(h.load_json("Consent", consent_scene));
        h.frames(2);
    }
    ConsentScript& consent() { return component<ConsentScript>("Consent"); }
};

TEST_F(ConsentTest, FirstStartShowsTheDialogWithTheGamePaused) {
    start();
    EXPECT_TRUE(h.shown("Consent/Dialog"));
    EXPECT_EQ(time_scale(), 0);
    EXPECT_TRUE(h.log().contains("Initailizing start called..."));
    // The spelling has to match the logged text exactly, so correcting it here alone would fail
    // the test.
    EXPECT_FALSE(h.log().contains("Consent Given as False"));
    EXPECT_FALSE(h.log().contains("Consent Given as True"));
}

struct AnswerCase {
    const char* name;
    void (ConsentScript::*answer)();
    // Kept apart from the consent value because No and Decline both leave setConsent at 0, yet
    // only Decline brings the dialog back.
    bool asked_again;
    const char* next_start_line;  ///< logged at the next start when the dialog is not offered
    int consent;
};

class ConsentAnswerTest : public ConsentTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ConsentAnswerTest, TheAnswerDecidesTheNextStart) {
    start();
    (consent().*GetParam().answer)();
    EXPECT_EQ(store().get_int("setConsent"), GetParam().consent);

    // Loads the scene anew on the same harness, so what the answer stored is what decides this
    // start.
    start();
    EXPECT_EQ(h.shown("Consent/Dialog"), GetParam().asked_again);
    // In the Policy case the first start ends still paused, so a scale of 1 here also shows that
    // the pause does not carry over.
    EXPECT_EQ(time_scale(), GetParam().asked_again ? 0 : 1);
    if (GetParam().next_start_line) {
        EXPECT_TRUE(h.log().contains(GetParam().next_start_line));
    }
}

// Opening the policy counts as an answer for the next start: the dialog is not offered again, and
// consent reads 0. The case names become test name suffixes, so they must stay unique and
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Answers, ConsentAnswerTest,
    ::testing::Values(AnswerCase{"Yes", &ConsentScript::Yes, false, "Consent Given as True", 1},
                      AnswerCase{"No", &ConsentScript::No, false, "Consent Given as False", 0},
                      AnswerCase{"Decline", &ConsentScript::Decline, true, nullptr, 0},
                      AnswerCase{"Policy", &ConsentScript::openPrivacyPolicy, false, "Consent Given as False",
                                 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsentTest, AnAnswerResumesTheGameAndLogsTheStoredValue) {
    start();
    consent().Yes();
    EXPECT_FALSE(h.shown("Consent/Dialog"));
    EXPECT_EQ(time_scale(), 1);
    EXPECT_TRUE(h.log().contains("Consent: Yes pressed Consent Given 1"));
}

TEST_F(ConsentTest, ThePrivacyPolicyOpensWhileTheDialogStaysAndThePauseHolds) {
    std::vector<std::string> opened;
    // Records the address in place of the device's own handler, so the test can compare exactly
    // what was opened, and how often.
    h.engine().device().open_url = [&](const std::string& url) { opened.push_back(url); };
    start();
    consent().openPrivacyPolicy();
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/privacy"});
    EXPECT_TRUE(h.shown("Consent/Dialog"));
    EXPECT_EQ(time_scale(), 0);
}

TEST_F(ConsentTest, AnyStoredValueButZeroReadsAsConsent) {
    // Yes stores 1, so 2 tells a nonzero check apart from a comparison with 1.
    store().set_int("setConsent", 2);
    EXPECT_TRUE(ConsentScript::getuserconsent(store()));
    store().set_int("setConsent", 0);
    EXPECT_FALSE(ConsentScript::getuserconsent(store()));
}

}  // namespace
}  // namespace skyramp::testing
