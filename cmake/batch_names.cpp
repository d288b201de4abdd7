// Reads the batches that the build compiles as one translation unit each
// and fails when one file of a batch can change what a later one means:
//  - two files give a file-local name (anonymous namespace, static at
//    namespace scope, enumerators of such an unscoped enum) the same spelling,
//    so that functions become overloads of each other or a later file's
//    unqualified call may find the earlier file's helper;
//  - a file's namespace-scope using-directive reaches the files after it
//    (one inside a named namespace reaches only a file that names that
//    namespace, or includes a header that does);
//  - a file leaves a macro defined that a later file's text names;
//  - a file defines a macro before an include that an earlier file of the
//    batch may already have included without it.
// Usage: batch_names <source root> <manifest: one batch file a line>
// Reads only the batched files themselves, not the headers they include.
#include <algorithm>
#include <filesystem>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Token {
  enum Kind { kIdent, kPunct, kLiteral } kind;
  std::string text;
  int line;
};

struct Directive {
  std::string word;  // define, undef, include, ...
  std::string name;  // the macro's name for define and undef
  std::string quoted;  // the path of an include in quotes
  int line;
  size_t at;  // how many tokens came before it
};

struct Lexed {
  std::vector<Token> tokens;
  std::vector<Directive> directives;
};

bool ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

Lexed lex(const std::string& s) {
  Lexed out;
  size_t i = 0;
  int line = 1;
  bool line_start = true;
  const size_t n = s.size();
  auto skip_quoted = [&](char quote) {
    ++i;
    while (i < n && s[i] != quote) {
      if (s[i] == '\\' && i + 1 < n) ++i;
      if (s[i] == '\n') ++line;
      ++i;
    }
    ++i;
  };
  while (i < n) {
    char c = s[i];
    if (c == '\n') {
      ++line;
      line_start = true;
      ++i;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f') {
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '/') {
      while (i < n && s[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      i += 2;
      while (i + 1 < n && !(s[i] == '*' && s[i + 1] == '/')) {
        if (s[i] == '\n') ++line;
        ++i;
      }
      i += 2;
      continue;
    }
    if (c == '#' && line_start) {
      // One logical line, continuations joined.
      std::string text;
      int first = line;
      ++i;
      while (i < n && s[i] != '\n') {
        if (s[i] == '\\' && i + 1 < n && s[i + 1] == '\n') {
          i += 2;
          ++line;
          continue;
        }
        if (s[i] == '/' && i + 1 < n && s[i + 1] == '/') {
          while (i < n && s[i] != '\n') ++i;
          break;
        }
        text += s[i++];
      }
      std::istringstream words(text);
      Directive d{"", "", "", first, out.tokens.size()};
      words >> d.word;
      if (d.word == "include") {
        size_t open = text.find('"');
        size_t close = text.find('"', open + 1);
        if (open != std::string::npos && close != std::string::npos) d.quoted = text.substr(open + 1, close - open - 1);
      }
      if (d.word == "define" || d.word == "undef") {
        std::string rest;
        words >> rest;
        size_t end = 0;
        while (end < rest.size() && ident_char(rest[end])) ++end;
        d.name = rest.substr(0, end);
      }
      out.directives.push_back(d);
      continue;
    }
    line_start = false;
    if (ident_start(c)) {
      size_t b = i;
      while (i < n && ident_char(s[i])) ++i;
      std::string word = s.substr(b, i - b);
      // Raw string literal: prefix R"delim( ... )delim"
      if (i < n && s[i] == '"' && !word.empty() && word.back() == 'R' &&
          (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR")) {
        size_t open = s.find('(', i);
        std::string delim = ")" + s.substr(i + 1, open - i - 1) + "\"";
        size_t close = s.find(delim, open);
        for (size_t k = i; k < close && k < n; ++k)
          if (s[k] == '\n') ++line;
        i = close == std::string::npos ? n : close + delim.size();
        out.tokens.push_back({Token::kLiteral, "\"\"", line});
        continue;
      }
      if (i < n && (s[i] == '"' || s[i] == '\'') && (word == "u8" || word == "u" || word == "U" || word == "L")) {
        skip_quoted(s[i]);
        out.tokens.push_back({Token::kLiteral, "\"\"", line});
        continue;
      }
      out.tokens.push_back({Token::kIdent, word, line});
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      while (i < n) {
        char d = s[i];
        if ((d == '+' || d == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E' || s[i - 1] == 'p' || s[i - 1] == 'P')) {
          ++i;
        } else if (ident_char(d) || d == '.' || d == '\'') {
          ++i;
        } else {
          break;
        }
      }
      out.tokens.push_back({Token::kLiteral, "0", line});
      continue;
    }
    if (c == '"' || c == '\'') {
      int at = line;
      skip_quoted(c);
      out.tokens.push_back({Token::kLiteral, "\"\"", at});
      continue;
    }
    if (c == ':' && i + 1 < n && s[i + 1] == ':') {
      out.tokens.push_back({Token::kPunct, "::", line});
      i += 2;
      continue;
    }
    if (c == '-' && i + 1 < n && s[i + 1] == '>') {
      out.tokens.push_back({Token::kPunct, "->", line});
      i += 2;
      continue;
    }
    out.tokens.push_back({Token::kPunct, std::string(1, c), line});
    ++i;
  }
  return out;
}

struct Name {
  std::string name;
  int line;
  std::string scope;  // the named namespaces around it, anonymous ones left out
};

struct FileFacts {
  std::vector<Name> locals;           // file-local names
  std::vector<Name> declared;         // other names at namespace scope
  std::vector<std::string> includes;  // quoted includes, as written
  std::vector<Name> using_directives; // at namespace scope
  std::vector<Name> using_declarations;  // name, then what it names
  std::vector<std::string> using_targets;
  std::vector<Name> macros_left;      // defined and not undefined by the end
  std::vector<Name> defines_before_include;
  std::set<std::string> identifiers;  // every identifier the text names
  std::set<std::string> unqualified;  // those not after ".", "->" or "::"
  std::vector<std::string> all_using_targets;  // using-declarations at any scope
};

const std::set<std::string>& keywords() {
  static const std::set<std::string> k = {
      "int",    "void",     "char",     "bool",     "auto",     "const",   "constexpr", "static",
      "inline", "unsigned", "signed",   "long",     "short",    "double",  "float",     "volatile",
      "extern", "mutable",  "typename", "template", "operator", "struct",  "class",     "enum",
      "union",  "noexcept", "override", "final",    "consteval", "constinit", "thread_local",
      "wchar_t", "char8_t", "char16_t", "char32_t", "decltype", "sizeof", "return"};
  return k;
}

class Scanner {
 public:
  explicit Scanner(const Lexed& l) : t_(l.tokens) {}

  std::vector<Name> locals;
  std::vector<Name> declared;  // other names declared at namespace scope
  std::vector<Name> using_directives;
  std::vector<Name> using_declarations;
  std::vector<std::string> using_targets;

  void run() {
    // Scope kinds: namespace-like scopes take declarations.
    struct Scope {
      enum Kind { kNamespace, kClass, kEnum, kBlock } kind;
      bool file_local;       // inside an anonymous namespace
      bool unscoped_enum;    // enumerators land in the enclosing scope
      bool enum_file_local;
      size_t resume;         // statement start to return to when it closes
      bool continues;        // the statement goes on after the closing brace
      int parens;            // open parentheses around the brace
      std::string scope;     // the named namespaces inside it
    };
    std::vector<Scope> stack{{Scope::kNamespace, false, false, false, 0, false, 0, ""}};
    size_t start = 0;  // first token of the current statement
    int parens = 0;
    bool recorded = false;
    for (size_t i = 0; i < t_.size(); ++i) {
      const Token& tok = t_[i];
      Scope& top = stack.back();
      if (tok.kind != Token::kPunct) {
        if (top.kind == Scope::kEnum && top.unscoped_enum && top.enum_file_local && tok.kind == Token::kIdent &&
            parens == 0 && i > 0 && (t_[i - 1].text == "{" || t_[i - 1].text == ",") && t_[i - 1].kind == Token::kPunct)
          locals.push_back({tok.text, tok.line, top.scope});
        continue;
      }
      const std::string& p = tok.text;
      if (p == "(" || p == "[") {
        ++parens;
      } else if (p == ")" || p == "]") {
        --parens;
      } else if (p == ";" && parens == 0) {
        if (top.kind == Scope::kNamespace && !recorded) declaration(start, i, top.file_local, top.scope);
        start = i + 1;
        recorded = false;
      } else if (p == "{") {
        Scope next{Scope::kBlock, top.file_local, false, false, 0, true, parens, top.scope};
        if (top.kind == Scope::kNamespace && parens == 0) {
          size_t s = skip_prefix(start, i);
          if (s < i && t_[s].text == "namespace") {
            next.kind = Scope::kNamespace;
            next.file_local = top.file_local || s + 1 == i;  // "namespace {"
            next.continues = false;
            for (size_t k = s + 1; k < i; ++k)
              if (t_[k].kind == Token::kIdent && t_[k].text != "inline")
                next.scope += (next.scope.empty() ? "" : "::") + t_[k].text;
          } else if (s + 1 < i + 1 && t_[s].text == "extern" && t_[s + 1].kind == Token::kLiteral) {
            next.kind = Scope::kNamespace;
            next.continues = false;
          } else {
            if (!recorded) declaration(start, i, top.file_local, top.scope);
            recorded = true;
            bool is_class = s < i && (t_[s].text == "class" || t_[s].text == "struct" || t_[s].text == "union");
            bool is_enum = s < i && t_[s].text == "enum";
            if (is_enum) {
              next.kind = Scope::kEnum;
              next.unscoped_enum = !(s + 1 < i && (t_[s + 1].text == "class" || t_[s + 1].text == "struct"));
              next.enum_file_local = top.file_local || has_static(start, i);
            } else if (is_class) {
              next.kind = Scope::kClass;
            }
            // A function's body ends its statement; a class's or an
            // initializer's goes on to its semicolon.
            next.continues = is_class || is_enum || has_equals(start, i);
          }
        }
        next.resume = start;
        stack.push_back(next);
        start = i + 1;
        parens = 0;
      } else if (p == "}") {
        if (stack.size() > 1) {
          Scope closed = stack.back();
          stack.pop_back();
          // A brace that continues a statement was opened after its
          // declaration was taken.
          if (closed.continues) {
            start = closed.resume;
            recorded = true;
          } else {
            start = i + 1;
            recorded = false;
          }
          parens = closed.parens;
        }
      }
    }
  }

 private:
  const std::vector<Token>& t_;
  std::vector<Name>* out_ = nullptr;
  std::string scope_;

  // Skips attributes and a template head.
  size_t skip_prefix(size_t s, size_t end) const {
    for (;;) {
      if (s + 1 < end && t_[s].text == "[" && t_[s + 1].text == "[") {
        int depth = 0;
        for (; s < end; ++s) {
          if (t_[s].text == "[") ++depth;
          if (t_[s].text == "]" && --depth == 0) break;
        }
        ++s;
        continue;
      }
      if (s < end && t_[s].text == "template" && s + 1 < end && t_[s + 1].text == "<") {
        int depth = 0;
        for (++s; s < end; ++s) {
          if (t_[s].text == "<") ++depth;
          if (t_[s].text == ">" && --depth == 0) break;
        }
        ++s;
        continue;
      }
      return s;
    }
  }

  bool has_static(size_t s, size_t end) const {
    for (size_t k = s; k < end; ++k) {
      if (t_[k].text == "static") return true;
      if (t_[k].text == "(" || t_[k].text == "=") return false;
    }
    return false;
  }

  bool has_equals(size_t s, size_t end) const {
    int parens = 0;
    for (size_t k = s; k < end; ++k) {
      if (t_[k].text == "(") ++parens;
      if (t_[k].text == ")") --parens;
      if (parens == 0 && t_[k].text == "=") return true;
    }
    return false;
  }

  void declaration(size_t s, size_t end, bool file_local, const std::string& scope) {
    scope_ = scope;
    s = skip_prefix(s, end);
    if (s >= end) return;
    const std::string& first = t_[s].text;
    if (first == "using") {
      if (s + 1 < end && t_[s + 1].text == "namespace") {
        std::string target;
        for (size_t k = s + 2; k < end; ++k) target += t_[k].text;
        using_directives.push_back({target, t_[s].line, scope});
      } else if (s + 2 < end && t_[s + 2].text == "=") {
        (file_local ? locals : declared).push_back({t_[s + 1].text, t_[s + 1].line, scope});
      } else if (end > s + 1 && t_[end - 1].kind == Token::kIdent) {
        std::string target;
        for (size_t k = s + 1; k < end; ++k) target += t_[k].text;
        using_declarations.push_back({t_[end - 1].text, t_[s].line, scope});
        using_targets.push_back(target);
      }
      return;
    }
    if (first == "namespace" || first == "static_assert" || first == "friend") return;
    bool local = file_local || has_static(s, end);
    std::vector<Name>& out = local ? locals : declared;
    out_ = &out;
    if (first == "class" || first == "struct" || first == "union" || first == "enum") {
      size_t k = s + 1;
      if (first == "enum" && k < end && (t_[k].text == "class" || t_[k].text == "struct")) ++k;
      while (k + 1 < end && t_[k].text == "[" && t_[k + 1].text == "[") k = skip_prefix(k, end);
      if (k < end && t_[k].kind == Token::kIdent && (k + 1 >= end || t_[k + 1].text != "::"))
        out.push_back({t_[k].text, t_[k].line, scope});
      return;
    }
    if (first == "typedef") {
      for (size_t k = end; k-- > s;) {
        if (t_[k].kind == Token::kIdent && !keywords().count(t_[k].text)) {
          // typedef R (*name)(args);
          for (size_t m = s; m + 2 < end; ++m)
            if (t_[m].text == "(" && t_[m + 1].text == "*" && t_[m + 2].kind == Token::kIdent) {
              out.push_back({t_[m + 2].text, t_[m + 2].line, scope});
              return;
            }
          out.push_back({t_[k].text, t_[k].line, scope});
          return;
        }
      }
      return;
    }
    // A function or a variable: the name is the last identifier before the
    // first "(", "=", "[", "{", ":" or "," outside template arguments.
    int angles = 0;
    for (size_t k = s; k < end; ++k) {
      const std::string& x = t_[k].text;
      if (t_[k].kind == Token::kIdent && x == "operator") return;
      if (x == "<") ++angles;
      if (x == ">" && angles > 0) --angles;
      if (angles > 0) continue;
      if (x == "(" || x == "=" || x == "[" || x == "{" || x == ":" || x == "," || k + 1 == end) {
        size_t name = (x == "(" || x == "=" || x == "[" || x == "{" || x == ":" || x == ",") ? k : k + 1;
        if (name == s) return;
        const Token& id = t_[name - 1];
        if (id.kind != Token::kIdent || keywords().count(id.text)) return;
        if (name >= s + 2 && t_[name - 2].text == "::") return;  // a member defined out of its class
        // A macro's use (a test case, a table row) declares nothing by that name.
        if (x == "(" && std::all_of(id.text.begin(), id.text.end(), [](char c) {
              return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_';
            }))
          return;
        out.push_back({id.text, id.line, scope});
        if (x != "(") more_declarators(k, end);
        return;
      }
    }
  }

  // "constexpr int a = 0, b = 1;": the names after the first.
  void more_declarators(size_t k, size_t end) {
    int depth = 0;
    for (; k < end; ++k) {
      const std::string& x = t_[k].text;
      if (x == "(" || x == "[" || x == "{") ++depth;
      if (x == ")" || x == "]" || x == "}") --depth;
      if (depth != 0 || x != ",") continue;
      size_t m = k + 1;
      while (m < end && (t_[m].text == "*" || t_[m].text == "&" || t_[m].text == "const")) ++m;
      if (m < end && t_[m].kind == Token::kIdent) out_->push_back({t_[m].text, t_[m].line, scope_});
    }
  }
};

FileFacts facts_of(const std::string& text) {
  Lexed l = lex(text);
  FileFacts f;
  Scanner scan(l);
  scan.run();
  std::set<std::string> seen;
  for (const Name& n : scan.locals)
    if (seen.insert(n.name).second) f.locals.push_back(n);
  f.declared = scan.declared;
  f.using_directives = scan.using_directives;
  f.using_declarations = scan.using_declarations;
  f.using_targets = scan.using_targets;
  for (size_t i = 0; i < l.tokens.size(); ++i) {
    const Token& t = l.tokens[i];
    if (t.kind != Token::kIdent) continue;
    f.identifiers.insert(t.text);
    const std::string before = i > 0 ? l.tokens[i - 1].text : "";
    if (before != "." && before != "->" && before != "::") f.unqualified.insert(t.text);
    if (t.text == "using" && i + 1 < l.tokens.size() && l.tokens[i + 1].text != "namespace") {
      std::string target;
      size_t k = i + 1;
      for (; k < l.tokens.size() && l.tokens[k].text != ";" && l.tokens[k].text != "="; ++k) target += l.tokens[k].text;
      if (k < l.tokens.size() && l.tokens[k].text == ";") f.all_using_targets.push_back(target);
    }
  }
  std::map<std::string, int> defined;
  bool seen_include = false;
  for (const Directive& d : l.directives) {
    if (d.word == "include") {
      if (d.name.empty()) f.includes.push_back(d.quoted);
      // A define before a later include is read only where that header is
      // not yet included: a batch's earlier files may have included it.
      for (const auto& [name, line] : defined)
        if (!seen_include) f.defines_before_include.push_back({name, line, ""});
      seen_include = true;
    }
    if (d.word == "define") defined[d.name] = d.line;
    if (d.word == "undef") defined.erase(d.name);
  }
  for (const auto& [name, line] : defined) f.macros_left.push_back({name, line, ""});
  return f;
}

// "wire::key_id" and "brenvox::wire::key_id" name the same thing as far as
// a batch can tell: one is the other's tail at a "::".
bool names_same(const std::string& a, const std::string& b) {
  const std::string& shorter = a.size() < b.size() ? a : b;
  const std::string& longer = a.size() < b.size() ? b : a;
  if (shorter == longer) return true;
  return longer.size() > shorter.size() + 2 && longer.compare(longer.size() - shorter.size(), shorter.size(), shorter) == 0 &&
         longer.compare(longer.size() - shorter.size() - 2, 2, "::") == 0;
}

bool read(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: batch_names <source root> <manifest>\n";
    return 2;
  }
  std::string root = argv[1];
  std::string manifest;
  if (!read(argv[2], manifest)) {
    std::cerr << "cannot read " << argv[2] << "\n";
    return 2;
  }
  std::istringstream batches(manifest);
  std::string batch;
  int problems = 0;
  int batch_count = 0;
  std::map<std::string, FileFacts> cache;
  // The facts of FILE (a path from the root), read once.
  auto facts_at = [&](const std::string& file) -> const FileFacts* {
    auto it = cache.find(file);
    if (it == cache.end()) {
      std::string source;
      if (!read(root + "/" + file, source)) return nullptr;
      it = cache.emplace(file, facts_of(source)).first;
    }
    return &it->second;
  };
  // The project's headers that FILE includes, directly or not.
  std::map<std::string, std::set<std::string>> closures;
  auto headers_of = [&](const std::string& file) -> const std::set<std::string>& {
    auto known = closures.find(file);
    if (known != closures.end()) return known->second;
    std::set<std::string> seen;
    std::vector<std::string> todo{file};
    while (!todo.empty()) {
      std::string at = todo.back();
      todo.pop_back();
      const FileFacts* f = facts_at(at);
      if (!f) continue;
      for (const std::string& inc : f->includes) {
        std::string path = inc;
        if (!std::filesystem::exists(root + "/" + path))
          path = (std::filesystem::path(at).parent_path() / inc).lexically_normal().string();
        if (std::filesystem::exists(root + "/" + path) && seen.insert(path).second) todo.push_back(path);
      }
    }
    return closures.emplace(file, std::move(seen)).first->second;
  };
  while (std::getline(batches, batch)) {
    if (batch.empty()) continue;
    std::string text;
    if (!read(batch, text)) {
      std::cerr << "cannot read batch " << batch << "\n";
      return 2;
    }
    ++batch_count;
    std::vector<std::string> files;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      size_t open = line.find('"');
      size_t close = line.rfind('"');
      if (line.rfind("#include", 0) == 0 && open != close) files.push_back(line.substr(open + 1, close - open - 1));
    }
    std::vector<const FileFacts*> facts;
    for (const std::string& file : files) {
      const FileFacts* f = facts_at(file);
      if (!f) {
        std::cerr << "cannot read " << file << " of " << batch << "\n";
        return 2;
      }
      facts.push_back(f);
    }
    auto report = [&](const std::string& what) {
      std::cout << batch << ": " << what << "\n";
      ++problems;
    };
    for (size_t a = 0; a < files.size(); ++a) {
      const FileFacts& fa = *facts[a];
      // A directive counts where lookup passes through its namespace: in
      // that namespace, those inside it and names qualified by it. A later
      // file, or a header it includes, that never names the innermost one
      // can do none of that.
      for (const Name& u : fa.using_directives) {
        const std::string innermost = u.scope.substr(u.scope.rfind(':') == std::string::npos ? 0 : u.scope.rfind(':') + 1);
        bool reaches = false;
        for (size_t b = a + 1; b < files.size() && !reaches; ++b) {
          reaches = innermost.empty() || facts[b]->identifiers.count(innermost);
          for (const std::string& header : headers_of(files[b])) {
            if (reaches) break;
            const FileFacts* h = facts_at(header);
            reaches = h && h->identifiers.count(innermost);
          }
        }
        if (reaches)
          report(files[a] + ":" + std::to_string(u.line) + " \"using namespace " + u.name +
                 "\" reaches the files after it in the batch");
      }
      if (a > 0)
        for (const Name& d : fa.defines_before_include)
          report(files[a] + ":" + std::to_string(d.line) + " defines " + d.name +
                 " before an include that an earlier file may have made already");
      for (size_t b = a + 1; b < files.size(); ++b) {
        const FileFacts& fb = *facts[b];
        for (const Name& x : fa.locals)
          for (const Name& y : fb.locals)
            if (x.name == y.name)
              report("\"" + x.name + "\" is file-local in " + files[a] + ":" + std::to_string(x.line) + " and " +
                     files[b] + ":" + std::to_string(y.line));
        // A using-declaration reaches the later files. A type, a constant
        // or an enumerator (capitalised here) that meets another of its
        // name is ambiguous, which the compiler reports; a function may
        // silently join another's overloads, so a later file that calls one
        // by that name must bring in the same itself.
        for (size_t u = 0; u < fa.using_declarations.size(); ++u) {
          const Name& d = fa.using_declarations[u];
          if (!fb.unqualified.count(d.name) || !std::islower(static_cast<unsigned char>(d.name[0]))) continue;
          bool same = false;
          for (const std::string& t : fb.all_using_targets)
            same = same || names_same(t, fa.using_targets[u]);
          for (const Name& n : fb.using_directives)
            same = same || names_same(n.name + "::" + d.name, fa.using_targets[u]);
          if (!same)
            report(files[a] + ":" + std::to_string(d.line) + " \"using " + fa.using_targets[u] + "\" reaches " +
                   files[b] + ", which names " + d.name);
        }
        // A header that only the earlier file includes now comes before the
        // later file's own names; a header of the later file now comes after
        // the earlier file's. A file-local function of either may then join
        // the overloads of one the header declares in the same namespace.
        const std::set<std::string>& ha = headers_of(files[a]);
        const std::set<std::string>& hb = headers_of(files[b]);
        auto meet = [&](const std::string& header, const FileFacts& local, const std::string& local_file) {
          const FileFacts* h = facts_at(header);
          for (const Name& n : h->declared)
            for (const Name& m : local.locals)
              if (n.name == m.name && n.scope == m.scope)
                report("\"" + m.name + "\", file-local in " + local_file + ":" + std::to_string(m.line) + ", meets " +
                       header + ":" + std::to_string(n.line) + ", which the batch's " +
                       (&local == &fb ? files[a] : files[b]) + " includes");
        };
        for (const std::string& header : ha)
          if (!hb.count(header)) meet(header, fb, files[b]);
        for (const std::string& header : hb) meet(header, fa, files[a]);
        for (const Name& m : fa.macros_left)
          if (fb.identifiers.count(m.name))
            report("macro " + m.name + " of " + files[a] + ":" + std::to_string(m.line) + " reaches " + files[b]);
      }
    }
  }
  if (problems > 0) {
    std::cout << problems << " problem(s); rename the file-local names, #undef the macros, or move the file\n";
    return 1;
  }
  std::cout << batch_count << " batches checked\n";
  return 0;
}
