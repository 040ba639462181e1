// Generated faulty forms: valid form files (text and binary) mutated at
// random. Whatever the result, no crash, no leak (AddressSanitizer), and a
// failed load leaves nothing behind. The seed is printed; set
// STREAMING_MUTATION_SEED to repeat a run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "components/SybConnect.h"
#include "tests/streaming/Sample.h"
#include "vcl/Classes.h"
#include "vcl/DB.h"

namespace StreamingTests {
namespace {

// A valid form covering a connection with an event, a query with integer, float and blob
// parameters, a data source, a detail query that refers to the master and the source, and a
// TSample that refers to itself. The test asserts that it loads with five components.
const char* const kBase =
    "object Module: TDataModule\n"
    "  object Conn: TSybConnect\n"
    "    ServerName = 'host:5000'\n"
    "    DatabaseName = 'Mutated'\n"
    "    LoginTimeout = 5\n"
    "    OnConnect = Done\n"
    "  end\n"
    "  object Master: TSybQuery\n"
    "    ResultSet = 0\n"
    "    DatabaseName = 'Mutated'\n"
    "    SQL.Strings = (\n"
    "      'select * from t where a = :a'\n"
    "      'and b = :b and c = :c')\n"
    "    FilterOptions = [foCaseInsensitive]\n"
    "    CachedUpdates = True\n"
    "    ParamData = <\n"
    "      item\n"
    "        DataType = ftInteger\n"
    "        Name = 'a'\n"
    "        ParamType = ptInput\n"
    "        Value = -7\n"
    "      end\n"
    "      item\n"
    "        DataType = ftFloat\n"
    "        Name = 'b'\n"
    "        ParamType = ptUnknown\n"
    "        Value = 2.5\n"
    "      end\n"
    "      item\n"
    "        DataType = ftBlob\n"
    "        Name = 'c'\n"
    "        ParamType = ptUnknown\n"
    "        Value = {\n"
    "          00FF}\n"
    "      end>\n"
    "  end\n"
    "  object Source: TDataSource\n"
    "    DataSet = Master\n"
    "  end\n"
    "  object Detail: TSybQuery\n"
    "    ResultSet = 1\n"
    "    Master = Master\n"
    "    DataSource = Source\n"
    "    SQL.Strings = ('select ''x'''#13#10'y' +\n"
    "      'z')\n"
    "  end\n"
    "  object S: TSample\n"
    "    Count = 3\n"
    "    Big = $7FFFFFFFFFFF\n"
    "    Color = clGreen\n"
    "    Ratio = 1.5e10\n"
    "    Items = <\n"
    "      item\n"
    "        Name = 'i'\n"
    "      end>\n"
    "    Buddy = S\n"
    "    Blob = {\n"
    "      0102}\n"
    "  end\n"
    "end\n";

// Text fragments that are inserted at random. They include keywords, quote and character-code
// syntax, brackets, numbers too large for their types, names of existing and unknown components,
// classes and handlers, and control and high bytes.
const char* const kPieces[] = {
    "object", "end",  "item", "inherited", "'",     "''",    "#",    "#300", "#$41", "(",   ")",    "<",
    ">",      "{",    "}",    "[",         "]",     "=",     ":",    ",",    "+",    "\n",  "True", "nil",
    "Null",   "$",    "-",    "1.5e308",   "1e999", "99999999999999999999", "0.5S", "7C", "3D", "Master",
    "Conn",   "Done", "Nope", "TSybQuery", "TNoSuch", "Active = True", "Connected = True", "SQL.Strings",
    ".",      " ",    "\t",   "\x01",      "\xFF",  "{0",    "A.B.C"};

class MutationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each case starts with SybConnect initialized and TSample registered, and undoes both in
        // reverse order.
        SybConnect::Initialization();
        vcl::RegisterClass(TSample::StaticClassInfo());
    }
    void TearDown() override {
        vcl::UnRegisterClass(TSample::StaticClassInfo());
        SybConnect::Finalization();
    }
};

// Makes one to three edits at random positions: overwrite a byte, insert a piece, erase up to 12
// bytes, copy up to 40 bytes from elsewhere, or truncate. The loop stops on an empty string,
// because rng() % s.size() would divide by zero.
std::string MutateText(std::string s, std::mt19937& rng) {
    std::uniform_int_distribution<int> kind(0, 4);
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits && !s.empty(); ++e) {
        const size_t at = rng() % s.size();
        switch (kind(rng)) {
        case 0: s[at] = static_cast<char>(rng() % 256); break;
        case 1: s.insert(at, kPieces[rng() % std::size(kPieces)]); break;
        case 2: s.erase(at, 1 + rng() % 12); break;
        case 3: s.insert(at, s.substr(rng() % s.size(), 1 + rng() % 40)); break;
        default: s.resize(at); break;
        }
    }
    return s;
}

// Works like MutateText but at the byte level; runs of one to four equal bytes are inserted
// instead of syntax pieces.
std::string MutateBinary(std::string s, std::mt19937& rng) {
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits && !s.empty(); ++e) {
        const size_t at = rng() % s.size();
        switch (rng() % 5) {
        case 0: s[at] = static_cast<char>(rng() % 256); break;
        case 1: s[at] = static_cast<char>(rng() % 20); break;  // another value type
        case 2: s.erase(at, 1 + rng() % 8); break;
        case 3: s.insert(at, std::string(1 + rng() % 4, static_cast<char>(rng() % 256))); break;
        default: s.resize(at); break;
        }
    }
    return s;
}

TEST_F(MutationTest, MutatedFormsNeverCrashLeakOrLeaveHalfBuiltComponents) {
    const char* fixed = std::getenv("STREAMING_MUTATION_SEED");
    // A seed from STREAMING_MUTATION_SEED is parsed as decimal; otherwise random_device supplies a
    // fresh seed for each run.
    const unsigned seed = fixed ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    std::printf("seed %u (set STREAMING_MUTATION_SEED to repeat)\n", seed);
    // Also records the seed in gtest's report, so a failing run can be repeated from it.
    RecordProperty("seed", static_cast<int>(seed));
    std::mt19937 rng(seed);

    // The binary cases mutate the binary form of the unmutated text.
    const std::string binaryBase = vcl::ObjectTextToBinary(kBase);
    vcl::TDataModule module(nullptr);
    // The Done handler must exist before reading, or OnConnect = Done would fail even for the base
    // form.
    module.RegisterHandler<vcl::TNotifyEvent>("Done", [](vcl::TObject*) {});
    // The base itself loads.
    vcl::ReadComponentText(kBase, &module);
    ASSERT_EQ(module.ComponentCount(), 5);
    module.DestroyComponents();

    int loaded = 0, refused = 0;
    // On success the components are destroyed so the module can be reused. On an Exception nothing
    // may remain, and in both cases no connection may be left in CTLibConnections. An ASSERT here
    // returns only from the lambda, so the loop goes on.
    auto attempt = [&](auto load) {
        try {
            load();
            ++loaded;
            module.DestroyComponents();
        } catch (const vcl::Exception&) {
            ++refused;
            ASSERT_EQ(module.ComponentCount(), 0);
        }
        vcl::TThreadListLock list(*SybConnect::CTLibConnections);
        ASSERT_EQ(list->Count(), 0);
    };
    for (int i = 0; i < 2500; ++i) {
        const std::string text = MutateText(kBase, rng);
        SCOPED_TRACE(testing::Message() << "text case " << i << ":\n" << text);
        attempt([&] { vcl::ReadComponentText(text, &module); });
        // The conversion round trip may refuse a form only with EFormError; any other exception
        // escapes and fails the test.
        try {
            vcl::ObjectBinaryToText(vcl::ObjectTextToBinary(text));
        } catch (const vcl::EFormError&) {
        }
    }
    for (int i = 0; i < 2500; ++i) {
        const std::string binary = MutateBinary(binaryBase, rng);
        SCOPED_TRACE(testing::Message() << "binary case " << i);
        attempt([&] {
            vcl::TMemoryStream stream;
            stream.WriteBuffer(binary.data(), static_cast<int64_t>(binary.size()));
            stream.SetPosition(0);
            vcl::ReadComponentBinary(stream, &module);
        });
        try {
            vcl::ObjectTextToBinary(vcl::ObjectBinaryToText(binary));
        } catch (const vcl::EFormError&) {
        }
    }
    std::printf("%d loaded, %d refused\n", loaded, refused);
    // At least one refusal shows that the mutations reach the reader's checks instead of all being
    // harmless.
    EXPECT_GT(refused, 0);
}

} // namespace
} // namespace StreamingTests
