// A strict reader of ASAM MCD-2 MC (A2L) text, for the tests: a tokenizer
// (/begin, /end, identifiers, quoted strings, numbers, comments) and a
// grammar of the blocks and keywords the unit's description may use, with
// the kinds of their parameters. Anything else is an error: an unknown
// block or keyword, a parameter of the wrong kind or a value outside its
// keyword's set, a missing or surplus parameter, a /end that does not match
// its /begin, an unterminated string or comment.
//
//   A2L_NODE_T root;
//   std::string err;
//   if (!A2lRead(text, &root, &err)) FAIL() << err;   // "line 12: unknown keyword FOO in MOD_PAR"
//   const A2L_NODE_T *module = root.Child("PROJECT")->Child("MODULE");
#pragma once

#include <string>
#include <vector>

struct A2L_VALUE_T {
    enum Kind { IDENT, STRING, NUMBER } kind;
    std::string text;  // identifier or string contents; a number as written
    double number = 0.0;
};

// A keyword inside a block with its arguments, as read.
struct A2L_KEYWORD_T {
    std::string name;
    std::vector<A2L_VALUE_T> args;
    int line = 0;
};

struct A2L_NODE_T {
    std::string name;                 // the block's keyword; "" for the file
    std::vector<A2L_VALUE_T> params;  // its positional parameters
    std::vector<A2L_KEYWORD_T> keywords;
    std::vector<A2L_NODE_T> children;
    int line = 0;

    // The first child block of that name, nullptr when none.
    const A2L_NODE_T *Child(const std::string &block) const;
    std::vector<const A2L_NODE_T *> Children(const std::string &block) const;
    // The first keyword of that name, nullptr when none.
    const A2L_KEYWORD_T *Keyword(const std::string &keyword) const;
    std::vector<const A2L_KEYWORD_T *> Keywords(const std::string &keyword) const;
};

bool A2lRead(const std::string &text, A2L_NODE_T *root, std::string *err);
