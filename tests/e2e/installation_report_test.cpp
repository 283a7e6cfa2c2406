// The installation report as the user gets it: the real registry of the test prefix is seeded,
// "Fennoria 6 Infos holen" pressed, and the report read out of the report window.
#include "pixels.h"
#include "processes.h"
#include "product_windows.h"
#include "registry_helpers.h"
#include "sample_report.h"
#include "window_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace e2e;

namespace {

constexpr char stopText[] = "Error creating TReg32 object (-1)";

const RegistryKey machineKey{HKEY_LOCAL_MACHINE, "SOFTWARE\\Quarby Software\\Fennoria 6"};
const RegistryKey userKey{HKEY_CURRENT_USER, "Software\\Quarby Software\\Fennoria 6\\Settings"};

const std::string machineEmpty(machineEmptyText);
const std::string userEmpty(userEmptyText);
// Objects in one file are initialised in the order of their definition, so both sections must
// stand above this line.
const std::string emptyReport = machineEmpty + userEmpty;

// The text with the entry line that starts with label given the shown value.
std::string withEntry(std::string text, const std::string& label, const std::string& shown) {
    // Including the line end makes only a still empty entry match: "Site ID: \r\n" becomes "Site
    // ID: A-17\r\n", and filling the same entry twice throws. The first match is taken, which
    // matters for labels that stand in both sections.
    const std::string line = label + "\r\n";
    const auto at = text.find(line);
    if (at == std::string::npos)
        throw std::logic_error("no entry " + label);
    return text.replace(at, line.size(), label + shown + "\r\n");
}

// The program with its main window idle, and what a press of the report button leads to.
class Program {
  public:
    // Waits until the report button has the focus, not just until the window exists, so that a
    // press meets an idle program. It throws because gtest's ASSERT macros cannot be used in a
    // constructor.
    Program() {
        main_ = waitForWindow(process_, mainTitle);
        button_ = main_ ? child(main_, "Button", reportCaption) : nullptr;
        if (!button_ || !waitUntil([&] { return focusOf(process_) == button_; }))
            throw std::runtime_error("the main window did not come up");
    }

    HWND mainWindow() const { return main_; }

    // Posted, not sent: a sent message would hold the test until the click is handled, and that
    // can take as long as a message box or the report stays open.
    void press() const { PostMessageA(button_, BM_CLICK, 0, 0); }

    // The stop message that the press brought up, checked and left open.
    HWND stopMessage() const {
        HWND box = waitForWindowOfClass(process_, "#32770");
        if (!box)
            return nullptr;
        EXPECT_EQ(text(GetDlgItem(box, 0xFFFF)), stopText);
        EXPECT_EQ(text(box), "");
        EXPECT_EQ(GetWindow(box, GW_OWNER), main_);
        EXPECT_TRUE(exStyle(box) & WS_EX_TOPMOST);
        EXPECT_TRUE(GetDlgItem(box, IDOK));
        EXPECT_FALSE(GetDlgItem(box, IDCANCEL));
        const HWND icon = iconControl(box);
        // Stays -1 in the failure text when no icon control was found, since the pixel comparison
        // is then not run.
        long differing = -1;
        EXPECT_TRUE(icon &&
                    waitUntil([&] { return (differing = pixelsUnlikeIcon(icon, IDI_HAND)) == 0; }))
            << differing << " pixels of the box's icon differ from the stop icon";
        return box;
    }

    // Returns true only once the box is gone; otherwise the next stopMessage() could find this
    // same box and count it twice.
    static bool dismiss(HWND box) {
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        return waitUntil([&] { return !IsWindow(box); });
    }

    // The report in the report window, read once it shows; the window is closed again.
    std::string report() const {
        // No time is spent waiting for a box, as none is expected. Callers must therefore have
        // dismissed every stop message before they ask for the report.
        EXPECT_EQ(waitForWindowOfClass(process_, "#32770", 0ms), nullptr)
            << "a message box beside the report";
        return takeReport(process_, main_);
    }

    std::string pressForReport() const {
        press();
        return report();
    }

  private:
    Process process_;
    HWND main_ = nullptr;
    HWND button_ = nullptr;
};

// Each test owns the program's two trees: absent at its start, removed at its end.
class InstallationReport : public testing::Test {
  protected:
    // As members of the fixture these outlive a Program declared in the test body, so the trees
    // are removed after that object is destroyed.
    TemporaryTree machineTree{{HKEY_LOCAL_MACHINE, "SOFTWARE\\Quarby Software"}};
    TemporaryTree userTree{{HKEY_CURRENT_USER, "Software\\Quarby Software"}};
};

TEST_F(InstallationReport, AllThirtyValuesInTableOrder) {
    for (const auto& [name, value] : machineSample)
        setString(machineKey, name, value);
    for (const auto& [name, value] : userSample)
        setString(userKey, name, value);

    Program program;
    const std::string report = program.pressForReport();
    // The whole text is compared at once, so a missing, surplus or misplaced entry fails as well
    // as a wrong value.
    EXPECT_EQ(report, std::string(machineFilledText) + std::string(userFilledText));
}

// One value of the user key, stored as the case says, and what its entry shows.
struct ValueCase {
    const char* name;
    // Kept apart from the label, which is "Site ID: " in the report even where the value is stored
    // as "sITE iD".
    std::string storedName;
    DWORD type;
    // The raw bytes as stored, with any terminating zero written out, so a case can leave it off.
    std::string data;
    std::string shown;
};

void PrintTo(const ValueCase& c, std::ostream* out) {
    *out << c.name;
}

// The period of 26 divides no power of two above 1, so a block read twice or put in the wrong
// place breaks the sequence: 4096 bytes, for instance, are 157 alphabets and 14 letters.
std::string megabyteText() {
    std::string text(1 << 20, '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    return text;
}

using namespace std::string_literals;

const ValueCase valueCases[] = {
    {"OtherLetterCase", "sITE iD", REG_SZ, storedText("A-17\0"s), "A-17"},
    {"EmptyString", "Site ID", REG_SZ, storedText("\0"s), ""},
    {"ExpandSzUnexpanded", "Site ID", REG_EXPAND_SZ, storedText("%SystemRoot%\\Fennoria\0"s),
     "%SystemRoot%\\Fennoria"},
    {"MultiSzFirstStringOnly", "Site ID", REG_MULTI_SZ, storedText("first\0second\0\0"s), "first"},
    {"StringWithoutZeroIsWhole", "Site ID", REG_SZ, storedText("no zero"), "no zero"},
    // Letters outside the system's code page, a surrogate pair among them: as Windows holds them.
    {"LettersOfEveryScript", "Site ID", REG_SZ,
     storedText("C:\\Users\\\u0141ukasz \u017B\u00F3\u0142\u0107\\\u0414\u043E\u043A\u0443"
                "\u043C\u0435\u043D\u0442\u044B \u0395\u03BB\u03AD\u03BD\u03B7 \u5831\u544A "
                "\U0001F600\0"s),
     "C:\\Users\\\u0141ukasz \u017B\u00F3\u0142\u0107\\\u0414\u043E\u043A\u0443\u043C\u0435"
     "\u043D\u0442\u044B \u0395\u03BB\u03AD\u03BD\u03B7 \u5831\u544A \U0001F600"},
    {"Dword49IsTheCharacterOne", "Site ID", REG_DWORD, "\x31\0\0\0"s, "1"},
    {"Dword0IsEmpty", "Site ID", REG_DWORD, "\0\0\0\0"s, ""},
    {"Dword256IsEmpty", "Site ID", REG_DWORD, "\0\x01\0\0"s, ""},
    {"QwordWithoutZeroIsWhole", "Site ID", REG_QWORD, "12345678"s, "12345678"},
    {"BinaryWithoutZeroIsWhole", "Site ID", REG_BINARY,
     "\x01\x7F"
     "abc"s,
     "\x01\x7F"
     "abc"},
    {"BinaryUpToItsZero", "Site ID", REG_BINARY, "ab\0cd"s, "ab"},
    {"BinaryOfLengthZero", "Site ID", REG_BINARY, ""s, ""},
    // Bytes of another type read in the code page of the test prefix, Windows Latin-1.
    {"BinaryInTheCodePage", "Site ID", REG_BINARY, "\xE4\x80\x9F"s, "\u00E4\u20AC\u0178"},
    {"LineBreakInsideSpansTwoLines", "Site ID", REG_SZ, storedText("first\r\nsecond\0"s),
     "first\r\nsecond"},
    {"OneMegabyteWhole", "Site ID", REG_SZ, storedText(megabyteText() + '\0'), megabyteText()},
};

// WithParamInterface adds just the parameter; TestWithParam would bring in testing::Test a second
// time beside the fixture's.
class ValueText : public InstallationReport, public testing::WithParamInterface<ValueCase> {};

TEST_P(ValueText, EntryShowsTheTextUpToTheFirstZero) {
    const ValueCase& c = GetParam();
    ASSERT_EQ(GetACP(), 1252u) << "the cases read other data than strings in Windows Latin-1";
    setValue(userKey, c.storedName, c.type, c.data);
    Program program;
    const std::string report = program.pressForReport();
    const std::string expected = withEntry(emptyReport, "Site ID: ", c.shown);
    EXPECT_EQ(report.size(), expected.size());
    EXPECT_TRUE(report == expected) << "expected:\n"
                                    << expected.substr(0, 2000) << "\nseen:\n"
                                    << report.substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(InstallationReport, ValueText, testing::ValuesIn(valueCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Both sections have an entry with this label and withEntry fills the first it finds, so each
// section is filled by itself before they are joined.
TEST_F(InstallationReport, AddinPathIsReadFromEachKey) {
    setString(machineKey, "Addin Path", "machine addins");
    setString(userKey, "Addin Path", "user addins");
    Program program;
    EXPECT_EQ(program.pressForReport(), withEntry(machineEmpty, "Addin Path: ", "machine addins") +
                                            withEntry(userEmpty, "Addin Path: ", "user addins"));
}

// No byte run of the password, three bytes or longer, shows anywhere in the report.
void expectNoRunOf(const std::string& password, const std::string& report) {
    // Longer runs contain one of three bytes, so checking those is enough: a password of 12 bytes
    // gives ten runs, from positions 0 to 9. "Q" is shorter and is looked for as a single byte.
    // The password must not be empty, since an empty run is found in any text.
    const std::size_t run = std::min<std::size_t>(3, password.size());
    for (std::size_t at = 0; at + run <= password.size(); ++at)
        EXPECT_EQ(report.find(password.substr(at, run)), std::string::npos)
            << "run \"" << password.substr(at, run) << "\" of the password in the report";
}

TEST_F(InstallationReport, PasswordShowsOneFixedMask) {
    Program program;
    std::string firstReport;
    // Passwords of very different lengths must give the same report, so the mask tells neither
    // content nor length.
    for (const std::string password :
         {"Qx7#Zk9!Wv2$", "Q", "Vogelbeere Kw 17 Lq 9 Zx 3 Yy Rr 8 Hj"}) {
        SCOPED_TRACE(password);
        setString(userKey, "Database Password", password);
        const std::string report = program.pressForReport();
        expectNoRunOf(password, report);
        // Without this check a report that left the password out altogether would pass the other
        // two.
        EXPECT_NE(report, emptyReport) << "a password shows nothing";
        if (firstReport.empty())
            firstReport = report;
        EXPECT_EQ(report, firstReport);
    }
}

TEST_F(InstallationReport, PasswordEmptyOrMissingShowsNothing) {
    Program program;
    // With another value stored, the user key exists and only the password is missing from it; the
    // second press then meets a password that is present but empty.
    setString(userKey, "Site ID", "7");
    EXPECT_EQ(program.pressForReport(), withEntry(emptyReport, "Site ID: ", "7"));
    setString(userKey, "Database Password", "");
    EXPECT_EQ(program.pressForReport(), withEntry(emptyReport, "Site ID: ", "7"));
}

TEST_F(InstallationReport, AbsentKeysAreCreatedEmptyWithoutMessage) {
    Program program;
    EXPECT_EQ(program.pressForReport(), emptyReport);
    for (const RegistryKey& key : {machineKey, userKey}) {
        SCOPED_TRACE(key.path);
        // Stops here if the key is missing, as there would be nothing to count the entries of.
        ASSERT_TRUE(keyExists(key));
        EXPECT_EQ(entryCount(key), 0u);
    }
    // The second press meets keys that now exist but hold nothing, and must neither report
    // differently nor write to them.
    EXPECT_EQ(program.pressForReport(), emptyReport);
    EXPECT_EQ(entryCount(machineKey), 0u);
    EXPECT_EQ(entryCount(userKey), 0u);
}

// Each report is built in the memory of the one before: a shorter one after a longer one keeps
// nothing of it.
TEST_F(InstallationReport, EachPressReadsAfresh) {
    Program program;
    setString(userKey, "Last User", "first");
    EXPECT_EQ(program.pressForReport(), withEntry(emptyReport, "Last User: ", "first"));
    setString(userKey, "Last User", "second");
    setString(machineKey, "Server Name", std::string(5000, 'S'));
    EXPECT_EQ(program.pressForReport(), withEntry(withEntry(emptyReport, "Last User: ", "second"),
                                                  "Server Name: ", std::string(5000, 'S')));
    // Going from 5000 characters back to 9, and from "second" to nothing, would show any remains
    // of the longer report.
    setString(userKey, "Last User", "");
    setString(machineKey, "Server Name", "RECORDS02");
    EXPECT_EQ(program.pressForReport(), withEntry(emptyReport, "Server Name: ", "RECORDS02"));
}

// A key that can be neither opened nor created: a link into a registry path that does not
// exist. The other key is seeded, broken as well, or left absent.
enum class KeyState { Seeded, Broken, Absent };

struct BrokenCase {
    const char* name;
    KeyState machine, user;
};

void PrintTo(const BrokenCase& c, std::ostream* out) {
    *out << c.name;
}

const BrokenCase brokenCases[] = {
    {"MachineKeyUserAbsent", KeyState::Broken, KeyState::Absent},
    {"MachineKeyUserSeeded", KeyState::Broken, KeyState::Seeded},
    {"UserKey", KeyState::Seeded, KeyState::Broken},
    {"BothKeys", KeyState::Broken, KeyState::Broken},
};

class BrokenKey : public InstallationReport, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenKey, StopMessageThenTheReportWithThatSectionEmpty) {
    const BrokenCase& c = GetParam();
    if (c.machine == KeyState::Broken)
        makeLinkKey(machineKey, nowhere);
    else
        setString(machineKey, "Server Name", "RECORDS01");
    if (c.user == KeyState::Broken)
        makeLinkKey(userKey, nowhere);
    else if (c.user == KeyState::Seeded)
        setString(userKey, "Site ID", "42");

    // Only a seeded key adds an entry; a broken one and an absent one both leave their section
    // empty.
    const std::string machineSection = c.machine == KeyState::Seeded
                                           ? withEntry(machineEmpty, "Server Name: ", "RECORDS01")
                                           : machineEmpty;
    const std::string userSection =
        c.user == KeyState::Seeded ? withEntry(userEmpty, "Site ID: ", "42") : userEmpty;
    // Each broken key brings one message: "BothKeys" gives 1 + 1 = 2, "UserKey" gives 0 + 1 = 1.
    const int messages = (c.machine == KeyState::Broken) + (c.user == KeyState::Broken);

    Program program;
    // A second press meets the same broken keys and reads them again.
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE("press " + std::to_string(press + 1));
        // pressForReport() would not do here, because it treats any message box as a failure; the
        // boxes are taken one by one first.
        program.press();
        for (int message = 0; message < messages; ++message) {
            HWND box = program.stopMessage();
            ASSERT_NE(box, nullptr) << "stop message " << message + 1 << " of " << messages;
            // The machine key's message comes before the user key is touched.
            if (message == 0 && c.user == KeyState::Absent && press == 0) {
                // Checked on the first press only, since that press goes on to create the user key
                // once the box is dismissed.
                EXPECT_FALSE(keyExists(userKey));
            }
            ASSERT_TRUE(Program::dismiss(box));
        }
        // report() also fails if a box is still open, so a message beyond the expected number is
        // noticed here.
        EXPECT_EQ(program.report(), machineSection + userSection);
    }
    if (c.user == KeyState::Absent) {
        // The broken machine key did not keep the user key from being created, and nothing was
        // written into it.
        EXPECT_EQ(entryCount(userKey), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(InstallationReport, BrokenKey, testing::ValuesIn(brokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
