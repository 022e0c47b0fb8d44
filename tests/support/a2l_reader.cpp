/*
 * Turns the text of an A2L description into a tree of named blocks, each with its parameters,
 * keywords and child blocks, and rejects what its own grammar table does not list. A2lRead first
 * splits the whole text into tokens that remember their line, then a recursive parser walks them
 * from the nameless top entry of the table. The parser's methods share one token position, and a
 * match moves it forward. The first error ends the reading with a message that names the line. The
 * lookup methods at the end search one node's direct contents.
 */
#include "a2l_reader.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

// ---------------------------------------------------------------------------
// Grammar. Parameter kinds, space-separated: "i" identifier, "s" string,
// "n" number, "e:A|B|C" one of the identifiers listed.

constexpr const char *kTypes = "e:UBYTE|SBYTE|UWORD|SWORD|ULONG|SLONG|A_UINT64|A_INT64|FLOAT32_IEEE|FLOAT64_IEEE";
// The list must not contain a blank: Args splits a specification at white space, so a blank would
// turn one parameter into two.
constexpr const char *kCommands =
    "e:GET_COMM_MODE_INFO|GET_ID|SET_REQUEST|GET_SEED|UNLOCK|SET_MTA|UPLOAD|SHORT_UPLOAD|BUILD_CHECKSUM|"
    "TRANSPORT_LAYER_CMD|USER_CMD|DOWNLOAD|DOWNLOAD_NEXT|DOWNLOAD_MAX|SHORT_DOWNLOAD|MODIFY_BITS|SET_CAL_PAGE|"
    "GET_CAL_PAGE|GET_PAG_PROCESSOR_INFO|GET_SEGMENT_INFO|GET_PAGE_INFO|SET_SEGMENT_MODE|GET_SEGMENT_MODE|"
    "COPY_CAL_PAGE|CLEAR_DAQ_LIST|SET_DAQ_PTR|WRITE_DAQ|SET_DAQ_LIST_MODE|GET_DAQ_LIST_MODE|START_STOP_DAQ_LIST|"
    "START_STOP_SYNCH|GET_DAQ_CLOCK|READ_DAQ|GET_DAQ_PROCESSOR_INFO|GET_DAQ_RESOLUTION_INFO|GET_DAQ_LIST_INFO|"
    "GET_DAQ_EVENT_INFO|FREE_DAQ|ALLOC_DAQ|ALLOC_ODT|ALLOC_ODT_ENTRY|PROGRAM_START|PROGRAM_CLEAR|PROGRAM|"
    "PROGRAM_RESET|GET_PGM_PROCESSOR_INFO|GET_SECTOR_INFO|PROGRAM_PREPARE|PROGRAM_FORMAT|PROGRAM_NEXT|PROGRAM_MAX|"
    "PROGRAM_VERIFY";

// A keyword's arguments are all required and in this order. An empty list makes it a plain flag,
// as READ_WRITE is.
struct KeywordSpec {
    const char *name;
    std::string args;
};

// The parameters follow the block's name directly and in order. Keywords and child blocks come
// after them in any mix and number; the parser neither demands one nor objects to a repeated one.
struct BlockSpec {
    const char *name;
    std::string params;
    std::vector<KeywordSpec> keywords;
    std::vector<const char *> children;
};

// The table is built at the first call and not changed afterwards, so pointers to its entries stay
// valid. A name listed as a child also needs an entry of its own, or Body rejects the block as
// unknown. To accept a new keyword or block, extend this table; the parser itself needs no change.
const std::vector<BlockSpec> &grammar()
{
    static const std::vector<BlockSpec> g = {
        {"", "", {{"ASAP2_VERSION", "n n"}}, {"PROJECT"}},
        {"PROJECT", "i s", {}, {"HEADER", "MODULE"}},
        {"HEADER", "s", {{"VERSION", "s"}, {"PROJECT_NO", "i"}}, {}},
        {"MODULE", "i s", {}, {"MOD_PAR", "MOD_COMMON", "IF_DATA", "RECORD_LAYOUT", "COMPU_METHOD", "MEASUREMENT",
                                "CHARACTERISTIC"}},
        {"MOD_PAR", "s", {{"VERSION", "s"}, {"ADDR_EPK", "n"}, {"EPK", "s"}, {"ECU", "s"}, {"SUPPLIER", "s"},
                          {"CUSTOMER", "s"}, {"USER", "s"}, {"PHONE_NO", "s"}, {"CPU_TYPE", "s"},
                          {"NO_OF_INTERFACES", "n"}},
         {"MEMORY_SEGMENT"}},
        {"MEMORY_SEGMENT",
         "i s e:CALIBRATION_VARIABLES|CODE|DATA|EXCLUDE_FROM_FLASH|OFFLINE_DATA|RESERVED|SERAM|VARIABLES "
         "e:EEPROM|EPROM|FLASH|RAM|ROM|REGISTER e:INTERN|EXTERN n n n n n n n",
         {}, {}},
        {"MOD_COMMON", "s", {{"DEPOSIT", "e:ABSOLUTE|DIFFERENCE"}, {"BYTE_ORDER", "e:MSB_FIRST|MSB_LAST"},
                             {"ALIGNMENT_BYTE", "n"}, {"ALIGNMENT_WORD", "n"}, {"ALIGNMENT_LONG", "n"},
                             {"ALIGNMENT_INT64", "n"}, {"ALIGNMENT_FLOAT32_IEEE", "n"},
                             {"ALIGNMENT_FLOAT64_IEEE", "n"}, {"DATA_SIZE", "n"}},
         {}},
        {"RECORD_LAYOUT", "i", {{"FNC_VALUES", std::string("n ") + kTypes +
                                                   " e:COLUMN_DIR|ROW_DIR|ALTERNATE_WITH_X|ALTERNATE_WITH_Y"
                                                   " e:DIRECT|PBYTE|PWORD|PLONG"}},
         {}},
        {"COMPU_METHOD", "i s e:IDENTICAL|FORM|LINEAR|RAT_FUNC|TAB_INTP|TAB_NOINTP|TAB_VERB s s",
         {{"COEFFS", "n n n n n n"}, {"COEFFS_LINEAR", "n n"}}, {}},
        {"MEASUREMENT", std::string("i s ") + kTypes + " i n n n n",
         {{"ECU_ADDRESS", "n"}, {"READ_WRITE", ""}, {"MATRIX_DIM", "n n n"}, {"FORMAT", "s"},
          {"ECU_ADDRESS_EXTENSION", "n"}},
         {}},
        {"CHARACTERISTIC", "i s e:ASCII|CURVE|MAP|CUBOID|VALUE|VAL_BLK n i n i n n",
         {{"READ_ONLY", ""}, {"NUMBER", "n"}, {"MATRIX_DIM", "n n n"}, {"FORMAT", "s"},
          {"ECU_ADDRESS_EXTENSION", "n"}},
         {}},
        {"IF_DATA", "e:XCP", {}, {"PROTOCOL_LAYER", "DAQ", "XCP_ON_CAN"}},
        {"PROTOCOL_LAYER",
         "n n n n n n n n n n e:BYTE_ORDER_MSB_LAST|BYTE_ORDER_MSB_FIRST "
         "e:ADDRESS_GRANULARITY_BYTE|ADDRESS_GRANULARITY_WORD|ADDRESS_GRANULARITY_DWORD",
         {{"OPTIONAL_CMD", kCommands},
          {"COMMUNICATION_MODE_SUPPORTED", "e:BLOCK e:SLAVE e:MASTER n n"},
          {"SEED_AND_KEY_EXTERNAL_FUNCTION", "s"}},
         {}},
        {"DAQ",
         "e:STATIC|DYNAMIC n n n "
         "e:OPTIMISATION_TYPE_DEFAULT|OPTIMISATION_TYPE_ODT_TYPE_16|OPTIMISATION_TYPE_ODT_TYPE_32|"
         "OPTIMISATION_TYPE_ODT_TYPE_64|OPTIMISATION_TYPE_ODT_TYPE_ALIGNMENT|OPTIMISATION_TYPE_MAX_ENTRY_SIZE "
         "e:ADDRESS_EXTENSION_FREE|ADDRESS_EXTENSION_ODT|ADDRESS_EXTENSION_DAQ "
         "e:IDENTIFICATION_FIELD_TYPE_ABSOLUTE|IDENTIFICATION_FIELD_TYPE_RELATIVE_BYTE|"
         "IDENTIFICATION_FIELD_TYPE_RELATIVE_WORD|IDENTIFICATION_FIELD_TYPE_RELATIVE_WORD_ALIGNED "
         "e:GRANULARITY_ODT_ENTRY_SIZE_DAQ_BYTE|GRANULARITY_ODT_ENTRY_SIZE_DAQ_WORD|"
         "GRANULARITY_ODT_ENTRY_SIZE_DAQ_DWORD|GRANULARITY_ODT_ENTRY_SIZE_DAQ_DLONG n "
         "e:NO_OVERLOAD_INDICATION|OVERLOAD_INDICATION_PID|OVERLOAD_INDICATION_EVENT",
         {{"PRESCALER_SUPPORTED", ""}, {"RESUME_SUPPORTED", ""}, {"PID_OFF_SUPPORTED", ""}},
         {"TIMESTAMP_SUPPORTED", "EVENT"}},
        {"TIMESTAMP_SUPPORTED",
         "n e:NO_TIME_STAMP|SIZE_BYTE|SIZE_WORD|SIZE_DWORD "
         "e:UNIT_1NS|UNIT_10NS|UNIT_100NS|UNIT_1US|UNIT_10US|UNIT_100US|UNIT_1MS|UNIT_10MS|UNIT_100MS|UNIT_1S",
         {{"TIMESTAMP_FIXED", ""}}, {}},
        {"EVENT", "s s n e:DAQ|STIM|DAQ_STIM n n n n", {}, {}},
        {"XCP_ON_CAN", "n",
         {{"CAN_ID_BROADCAST", "n"}, {"CAN_ID_MASTER", "n"}, {"CAN_ID_SLAVE", "n"}, {"BAUDRATE", "n"},
          {"SAMPLE_POINT", "n"}, {"SAMPLE_RATE", "e:SINGLE|TRIPLE"}, {"BTL_CYCLES", "n"}, {"SJW", "n"},
          {"SYNC_EDGE", "e:SINGLE|DUAL"}, {"MAX_DLC_REQUIRED", ""}},
         {}},
    };
    return g;
}

// The empty name finds the top entry, which is where A2lRead starts. A name without an entry gives
// null.
const BlockSpec *blockSpec(const std::string &name)
{
    for (const BlockSpec &b : grammar())
        if (name == b.name)
            return &b;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Tokens

struct Token {
    // The kind has no default value, so whoever makes a token must set it.
    enum Kind { BEGIN, END, IDENT, STRING, NUMBER, EOF_ } kind;
    // Strings are stored without quotes and escapes, numbers as they were written. The text stays
    // empty for /begin, /end and the end of file.
    std::string text;
    double number = 0.0;
    // The line on which the token starts, for the error messages.
    int line = 0;
};

bool identStart(char c)
{
    // The cast matters: a plain char may be negative for bytes from 0x80 on, and isalpha is
    // undefined for such values.
    return isalpha((unsigned char)c) || c == '_';
}

bool identChar(char c)
{
    // Dots and brackets belong to a name, so Motor.Speed[3] is a single token.
    return isalnum((unsigned char)c) || c == '_' || c == '.' || c == '[' || c == ']';
}

// Appends the tokens to out and closes them with an end-of-file token. On an error it returns
// false with the message in err, and out keeps the tokens found so far.
bool tokenize(const std::string &s, std::vector<Token> *out, std::string *err)
{
    int line = 1;
    size_t i = 0;
    // The line is captured by reference, so the message carries the line reached at the time of
    // the failure.
    auto fail = [&](const std::string &what) {
        *err = "line " + std::to_string(line) + ": " + what;
        return false;
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n') {
            line++, i++;
            continue;
        }
        if (isspace((unsigned char)c)) {
            i++;
            continue;
        }
        if (s.compare(i, 2, "/*") == 0) {
            const size_t e = s.find("*/", i + 2);
            if (e == std::string::npos)
                return fail("unterminated comment");
            // The position jumps over the comment, so its line ends are counted here or later
            // messages would name too low a line.
            for (size_t k = i; k < e; k++)
                line += s[k] == '\n';
            i = e + 2;
            continue;
        }
        if (s.compare(i, 2, "//") == 0) {
            // The line end itself is left for the main loop, which counts it.
            while (i < s.size() && s[i] != '\n')
                i++;
            continue;
        }
        Token t;
        t.line = line;
        // Both kinds of comment were handled above, so a slash here can only begin /begin or /end.
        if (c == '/') {
            size_t e = i + 1;
            while (e < s.size() && isalpha((unsigned char)s[e]))
                e++;
            const std::string word = s.substr(i, e - i);
            if (word == "/begin")
                t.kind = Token::BEGIN;
            else if (word == "/end")
                t.kind = Token::END;
            else
                return fail("unknown " + word);
            i = e;
        } else if (c == '"') {
            t.kind = Token::STRING;
            size_t e = i + 1;
            for (;; e++) {
                if (e >= s.size())
                    return fail("unterminated string");
                if (s[e] == '\\' && e + 1 < s.size()) {
                    // The character after a backslash is taken as it is: \" gives a quote and \n
                    // gives the letter n.
                    t.text += s[++e];
                    continue;
                }
                if (s[e] == '"')
                    break;
                // A string may not run over a line end, so a forgotten closing quote is reported
                // on its own line and does not swallow the following ones.
                if (s[e] == '\n')
                    return fail("line end in a string");
                t.text += s[e];
            }
            i = e + 1;
        } else if (identStart(c)) {
            t.kind = Token::IDENT;
            size_t e = i;
            while (e < s.size() && identChar(s[e]))
                e++;
            t.text = s.substr(i, e - i);
            i = e;
        } else if (isdigit((unsigned char)c) || ((c == '-' || c == '+') && i + 1 < s.size() &&
                                                  (isdigit((unsigned char)s[i + 1]) || s[i + 1] == '.'))) {
            t.kind = Token::NUMBER;
            const char *start = s.c_str() + i;
            char *end = nullptr;
            // Unsigned hexadecimal goes through the integer conversion, so 0x1F gives 31. A double
            // holds whole numbers exactly up to 2^53; the token's text keeps the digits as
            // written.
            const bool hex = s.compare(i, 2, "0x") == 0 || s.compare(i, 2, "0X") == 0;
            t.number = hex ? (double)strtoull(start, &end, 16) : strtod(start, &end);
            // A sign followed by a lone point passes the test above but converts to nothing.
            if (end == start)
                return fail("bad number");
            t.text = std::string(start, (size_t)(end - start));
            i += (size_t)(end - start);
            // A number must not run into a name or a string. "12ab" stops after 12 and fails as
            // "bad number 12a", and "1.5.2" fails at its second point.
            if (i < s.size() && (identChar(s[i]) || s[i] == '"'))
                return fail("bad number " + t.text + s[i]);
        } else {
            return fail(std::string("unexpected character '") + c + "'");
        }
        out->push_back(t);
    }
    // With this last token the parser can look at its position without a bounds check.
    Token eof;
    eof.kind = Token::EOF_;
    eof.line = line;
    out->push_back(eof);
    return true;
}

// ---------------------------------------------------------------------------
// Parser

class Parser {
  public:
    // Keeps a reference to the tokens and does not copy them, so the vector must outlive the
    // parser.
    Parser(const std::vector<Token> &t, std::string *err) : m_t(t), m_err(err) {}

    // Reads the keywords and child blocks of one block into node. It stops in front of an /end or
    // the end of file without consuming it, because the caller knows which name has to follow.
    bool Body(const BlockSpec &spec, A2L_NODE_T *node)
    {
        for (;;) {
            const Token &t = m_t[m_pos];
            if (t.kind == Token::EOF_ || t.kind == Token::END)
                return true;
            if (t.kind == Token::BEGIN) {
                m_pos++;
                const Token &name = m_t[m_pos];
                if (name.kind != Token::IDENT)
                    return fail(name, "/begin without a block name");
                // The block must be permitted at this place and not merely known: an EVENT is fine
                // in DAQ but fails directly in MODULE.
                bool allowed = false;
                for (const char *c : spec.children)
                    allowed = allowed || name.text == c;
                const BlockSpec *child = blockSpec(name.text);
                if (!allowed || child == nullptr)
                    return fail(name, "unknown block " + name.text + inName(spec));
                m_pos++;
                A2L_NODE_T n;
                n.name = name.text;
                n.line = name.line;
                // The parameters have to be read first, since Body would take an identifier among
                // them for a keyword. Body then calls itself for the nested blocks.
                if (!Args(child->params, &n.params, name.text) || !Body(*child, &n))
                    return false;
                // Body succeeds at an /end or at the end of file, so what fails here is a block
                // still open when the text runs out.
                const Token &end = m_t[m_pos];
                if (end.kind != Token::END)
                    return fail(end, "/end " + name.text + " missing");
                // Looking one token ahead is within bounds, because an /end is followed at least
                // by the end-of-file token.
                const Token &endName = m_t[m_pos + 1];
                if (endName.kind != Token::IDENT || endName.text != name.text)
                    return fail(endName, "/end " + endName.text + " closes /begin " + name.text + " of line " +
                                             std::to_string(name.line));
                m_pos += 2;
                // The child is attached after its /end has matched, so a node holds no half-read
                // children. Order and repeats are kept as in the text.
                node->children.push_back(n);
                continue;
            }
            // Parameters are already consumed, so a string or number here is one too many, for
            // example a second value after BAUDRATE.
            if (t.kind != Token::IDENT)
                return fail(t, "unexpected " + Describe(t) + inName(spec));
            const KeywordSpec *k = nullptr;
            for (const KeywordSpec &ks : spec.keywords)
                if (t.text == ks.name)
                    k = &ks;
            if (k == nullptr)
                return fail(t, "unknown keyword " + t.text + inName(spec));
            m_pos++;
            A2L_KEYWORD_T kw;
            kw.name = t.text;
            kw.line = t.line;
            // A flag has no argument kinds, so this reads nothing and succeeds.
            if (!Args(k->args, &kw.args, t.text))
                return false;
            node->keywords.push_back(kw);
        }
    }

    // Body also returns true at an /end, which nobody above the top level would match. This check
    // turns such a leftover into an error.
    bool AtEnd(void)
    {
        const Token &t = m_t[m_pos];
        return t.kind == Token::EOF_ || fail(t, "/end without its /begin");
    }

  private:
    // The top entry has an empty name and needs wording of its own.
    static std::string inName(const BlockSpec &spec)
    {
        return spec.name[0] != '\0' ? std::string(" in ") + spec.name : std::string(" at the top");
    }

    static std::string Describe(const Token &t)
    {
        switch (t.kind) {
        case Token::STRING:
            return "string \"" + t.text + "\"";
        case Token::NUMBER:
            return "number " + t.text;
        case Token::EOF_:
            return "end of file";
        case Token::BEGIN:
            return "/begin";
        case Token::END:
            return "/end";
        default:
            return t.text;
        }
    }

    // Returns false so that callers can report and leave in one statement.
    bool fail(const Token &t, const std::string &what)
    {
        *m_err = "line " + std::to_string(t.line) + ": " + what;
        return false;
    }

    // Takes one token for each word in kinds and appends its value to out. "i s" on PROJECT, for
    // instance, needs an identifier and then a string. The first token that does not fit ends the
    // reading, with owner named in the message.
    bool Args(const std::string &kinds, std::vector<A2L_VALUE_T> *out, const std::string &owner)
    {
        std::istringstream words(kinds);
        std::string kind;
        while (words >> kind) {
            const Token &t = m_t[m_pos];
            const bool ok = (kind == "i" && t.kind == Token::IDENT) || (kind == "s" && t.kind == Token::STRING) ||
                            (kind == "n" && t.kind == Token::NUMBER) ||
                            (kind.rfind("e:", 0) == 0 && t.kind == Token::IDENT && inSet(kind.substr(2), t.text));
            if (!ok)
                return fail(t, owner + ": " + Describe(t) + " where " + want(kind) + " belongs");
            A2L_VALUE_T v;
            // A word from an "e:" list is stored as an identifier too, so callers compare its
            // text.
            v.kind = t.kind == Token::STRING ? A2L_VALUE_T::STRING
                     : t.kind == Token::NUMBER ? A2L_VALUE_T::NUMBER
                                               : A2L_VALUE_T::IDENT;
            v.text = t.text;
            v.number = t.number;
            out->push_back(v);
            // The position moves after the match, so a failed parameter leaves it on the offending
            // token.
            m_pos++;
        }
        return true;
    }

    // Compares whole items and respects case: BYTE does not match UBYTE.
    static bool inSet(const std::string &set, const std::string &word)
    {
        std::istringstream items(set);
        std::string item;
        while (std::getline(items, item, '|'))
            if (item == word)
                return true;
        return false;
    }

    static std::string want(const std::string &kind)
    {
        if (kind == "i")
            return "an identifier";
        if (kind == "s")
            return "a string";
        if (kind == "n")
            return "a number";
        return "one of " + kind.substr(2);
    }

    const std::vector<Token> &m_t;
    std::string *m_err;
    // Index of the next unread token, shared by the nested Body calls and Args.
    size_t m_pos = 0;
};

}  // namespace

// Returns the first direct child of that name, or null. The pointer leads into this node's own
// vector, so it is valid while the node lives and its children are not changed.
const A2L_NODE_T *A2L_NODE_T::Child(const std::string &block) const
{
    for (const A2L_NODE_T &c : children)
        if (c.name == block)
            return &c;
    return nullptr;
}

// The order is that of the text, and no match gives an empty vector. The pointers have the same
// lifetime as that of Child.
std::vector<const A2L_NODE_T *> A2L_NODE_T::Children(const std::string &block) const
{
    std::vector<const A2L_NODE_T *> v;
    for (const A2L_NODE_T &c : children)
        if (c.name == block)
            v.push_back(&c);
    return v;
}

// If a keyword is repeated, the first one wins; Keywords returns them all.
const A2L_KEYWORD_T *A2L_NODE_T::Keyword(const std::string &keyword) const
{
    for (const A2L_KEYWORD_T &k : keywords)
        if (k.name == keyword)
            return &k;
    return nullptr;
}

std::vector<const A2L_KEYWORD_T *> A2L_NODE_T::Keywords(const std::string &keyword) const
{
    std::vector<const A2L_KEYWORD_T *> v;
    for (const A2L_KEYWORD_T &k : keywords)
        if (k.name == keyword)
            v.push_back(&k);
    return v;
}

// Tokens are made before root is cleared, so an error at that stage leaves the old tree in place,
// while a later error leaves what was read up to it. A text without any tokens succeeds with an
// empty root, since the grammar demands no block.
bool A2lRead(const std::string &text, A2L_NODE_T *root, std::string *err)
{
    std::vector<Token> tokens;
    if (!tokenize(text, &tokens, err))
        return false;
    *root = A2L_NODE_T{};
    Parser p(tokens, err);
    // The top entry is part of the table, so the pointer cannot be null. AtEnd runs after Body has
    // succeeded, as it judges the token at which Body stopped.
    return p.Body(*blockSpec(""), root) && p.AtEnd();
}
