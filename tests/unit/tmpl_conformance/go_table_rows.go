// Reads the test tables of the Go installation's text/template and html/template sources
// (go/ast, nothing is compiled from them) and prints their rows as one JSON array, for the
// template engine's conformance driver. A row's data is converted when it is made of literals
// that JSON can hold; a row that needs Go values (methods, functions, typed content) is kept
// with the reason it is not run.
package main

import (
	"bytes"
	"encoding/json"
	"fmt"
	"go/ast"
	"go/parser"
	"go/token"
	"os"
	"path/filepath"
	"regexp"
	"sort"
	"strconv"
	"strings"
	"text/template"
)

type row struct {
	Table string `json:"table"`
	Name  string `json:"name"`
	// Templates by name; the row executes Entry.
	Files map[string]string `json:"files"`
	Entry string            `json:"entry"`
	// Whether Go parses and executes the row without error, and then its output.
	OK   bool   `json:"ok"`
	Want string `json:"want"`
	// What is compared: "output" (the outcome and the output), "execute" (only whether it
	// executes without error) or "parse" (only whether it parses).
	Check string `json:"check"`
	// Functions the row's Go harness defines with no behaviour needed for parsing.
	ParseFuncs []string `json:"parse_funcs,omitempty"`
	// Text wanted in Go's error message (empty: any error).
	ErrorHas string `json:"error_has,omitempty"`
	Data     any    `json:"data"`
	// Non-empty: the row is not run, for this reason.
	NotRun string `json:"not_run,omitempty"`
}

// A Go source file with its package-level values, for resolving the names rows use.
type source struct {
	fset    *token.FileSet
	file    *ast.File
	values  map[string]ast.Expr        // package-level var and const values
	structs map[string]*ast.StructType // package-level struct types
	methods map[string]bool            // names of every method declared in the file
	// Types with a String or Error method, which Go prints through that method.
	printers map[string]bool
}

func load(path string) *source {
	fset := token.NewFileSet()
	f, err := parser.ParseFile(fset, path, nil, 0)
	if err != nil {
		fail("%v", err)
	}
	s := &source{fset, f, map[string]ast.Expr{}, map[string]*ast.StructType{}, map[string]bool{},
		map[string]bool{}}
	// Struct types, also those declared inside a test function.
	ast.Inspect(f, func(n ast.Node) bool {
		if spec, ok := n.(*ast.TypeSpec); ok {
			if st, ok := spec.Type.(*ast.StructType); ok {
				s.structs[spec.Name.Name] = st
			}
		}
		return true
	})
	for _, d := range f.Decls {
		switch d := d.(type) {
		case *ast.GenDecl:
			for _, spec := range d.Specs {
				switch spec := spec.(type) {
				case *ast.ValueSpec:
					for i, n := range spec.Names {
						if i < len(spec.Values) {
							s.values[n.Name] = spec.Values[i]
						}
					}
				}
			}
		case *ast.FuncDecl:
			if d.Recv != nil {
				s.methods[d.Name.Name] = true
				if d.Name.Name == "String" || d.Name.Name == "Error" {
					recv := d.Recv.List[0].Type
					if star, ok := recv.(*ast.StarExpr); ok {
						recv = star.X
					}
					s.printers[recv.(*ast.Ident).Name] = true
				}
			}
		}
	}
	return s
}

func fail(format string, args ...any) {
	fmt.Fprintf(os.Stderr, "go_table_rows: "+format+"\n", args...)
	os.Exit(1)
}

// A value that JSON can't hold: the reason.
type unconvertible string

// Converts a literal expression to a JSON-able value. Struct fields that can't be converted
// are left out and their names added to dropped.
func (s *source) value(e ast.Expr, dropped map[string]bool) (any, unconvertible) {
	switch e := e.(type) {
	case *ast.BasicLit:
		switch e.Kind {
		case token.STRING:
			v, err := strconv.Unquote(e.Value)
			if err != nil {
				return nil, "bad string"
			}
			return v, ""
		case token.INT:
			v, err := strconv.ParseInt(e.Value, 0, 64)
			if err != nil {
				return nil, "integer out of range"
			}
			return v, ""
		case token.FLOAT:
			v, err := strconv.ParseFloat(e.Value, 64)
			if err != nil {
				return nil, "bad float"
			}
			if v == float64(int64(v)) {
				return json.Number(strconv.FormatFloat(v, 'f', 1, 64)), ""
			}
			return v, ""
		case token.CHAR:
			v, _, _, err := strconv.UnquoteChar(e.Value[1:len(e.Value)-1], '\'')
			if err != nil {
				return nil, "bad rune"
			}
			return int64(v), ""
		}
		return nil, "imaginary number"
	case *ast.Ident:
		switch e.Name {
		case "true":
			return true, ""
		case "false":
			return false, ""
		case "nil":
			return nil, ""
		}
		if v, ok := s.values[e.Name]; ok {
			return s.value(v, dropped)
		}
		return nil, unconvertible("Go value " + e.Name)
	case *ast.UnaryExpr:
		switch e.Op {
		case token.AND:
			return s.value(e.X, dropped)
		case token.SUB:
			v, why := s.value(e.X, dropped)
			switch n := v.(type) {
			case int64:
				return -n, why
			case float64:
				return -n, why
			case json.Number:
				return json.Number("-" + string(n)), why
			}
			return nil, "negated non-number"
		}
	case *ast.BinaryExpr:
		if e.Op == token.ADD {
			a, why := s.value(e.X, dropped)
			b, why2 := s.value(e.Y, dropped)
			as, ok1 := a.(string)
			bs, ok2 := b.(string)
			if why == "" && why2 == "" && ok1 && ok2 {
				return as + bs, ""
			}
			if why == "" {
				why = why2
			}
			return nil, "computed text: " + why
		}
	case *ast.CompositeLit:
		return s.composite(e, dropped)
	}
	return nil, unconvertible(fmt.Sprintf("Go expression %T", e))
}

func (s *source) composite(e *ast.CompositeLit, dropped map[string]bool) (any, unconvertible) {
	switch t := e.Type.(type) {
	case *ast.ArrayType:
		list := []any{}
		for _, el := range e.Elts {
			if cl, ok := el.(*ast.CompositeLit); ok && cl.Type == nil {
				cl.Type = t.Elt
			}
			v, why := s.value(el, dropped)
			if why != "" {
				return nil, why
			}
			list = append(list, v)
		}
		return list, ""
	case *ast.MapType:
		if id, ok := t.Key.(*ast.Ident); !ok || id.Name != "string" {
			return nil, "map without text keys"
		}
		m := map[string]any{}
		for _, el := range e.Elts {
			kv := el.(*ast.KeyValueExpr)
			k, why := s.value(kv.Key, dropped)
			if cl, ok := kv.Value.(*ast.CompositeLit); ok && cl.Type == nil {
				cl.Type = t.Value
			}
			v, why2 := s.value(kv.Value, dropped)
			if why != "" || why2 != "" {
				return nil, why + why2
			}
			m[k.(string)] = v
		}
		return m, ""
	case *ast.StarExpr:
		e.Type = t.X
		return s.composite(e, dropped)
	case *ast.Ident, *ast.StructType:
		return s.structValue(e, dropped)
	}
	return nil, "typed composite"
}

// A Go struct: {"$struct": {fields}}, which the driver makes a record (an unknown field is an
// error, as in Go). Fields the literal leaves out have their type's zero value; unexported
// fields are left out, since templates can't read them.
func (s *source) structValue(e *ast.CompositeLit, dropped map[string]bool) (any, unconvertible) {
	var names []string
	types := map[string]ast.Expr{}
	st, _ := e.Type.(*ast.StructType)
	if id, ok := e.Type.(*ast.Ident); ok {
		if s.printers[id.Name] {
			return nil, unconvertible("Go value printed by its String or Error method")
		}
		st = s.structs[id.Name]
	}
	if st == nil {
		return nil, "struct of unknown type"
	}
	for _, f := range st.Fields.List {
		for _, n := range f.Names {
			names = append(names, n.Name)
			types[n.Name] = f.Type
		}
	}
	m := map[string]any{}
	defer func() {
		for _, n := range names {
			if _, set := m[n]; set || !ast.IsExported(n) || dropped[n] {
				continue
			}
			if z, ok := s.zero(types[n]); ok {
				m[n] = z
			} else {
				dropped[n] = true
			}
		}
		for n := range m {
			if !ast.IsExported(n) {
				delete(m, n)
			}
		}
	}()
	return map[string]any{"$struct": m}, s.fields(e, names, m, dropped)
}

// The zero value of a field's type, when JSON can hold it.
func (s *source) zero(t ast.Expr) (any, bool) {
	switch t := t.(type) {
	case *ast.Ident:
		switch t.Name {
		case "int", "int8", "int16", "int32", "int64", "uint", "uint8", "uint16", "uint32",
			"uint64", "uintptr", "byte", "rune":
			return int64(0), true
		case "float32", "float64":
			return json.Number("0.0"), true
		case "string":
			return "", true
		case "bool":
			return false, true
		case "any", "error":
			return nil, true
		}
		// A struct held by value (Go has no recursive ones).
		if _, ok := s.structs[t.Name]; ok {
			v, why := s.structValue(&ast.CompositeLit{Type: t}, map[string]bool{})
			return v, why == ""
		}
	case *ast.StarExpr:
		// A nil pointer of a type with a String or Error method prints through it.
		id, ok := t.X.(*ast.Ident)
		return nil, !ok || !s.printers[id.Name]
	case *ast.MapType, *ast.InterfaceType, *ast.FuncType, *ast.ChanType:
		return nil, true
	case *ast.ArrayType:
		return nil, t.Len == nil
	}
	return nil, false
}

func (s *source) fields(e *ast.CompositeLit, names []string, m map[string]any, dropped map[string]bool) unconvertible {
	for i, el := range e.Elts {
		name := ""
		val := el
		if kv, ok := el.(*ast.KeyValueExpr); ok {
			name = kv.Key.(*ast.Ident).Name
			val = kv.Value
		} else if i < len(names) {
			name = names[i]
		} else {
			return "struct of unknown fields"
		}
		v, why := s.value(val, dropped)
		if why != "" {
			dropped[name] = true
			continue
		}
		m[name] = v
	}
	return ""
}

// The rows of `var name = []T{...}` (or of the composite lit e), each as its fields by the
// struct's field order.
func (s *source) tableRows(lit *ast.CompositeLit, fields []string) []map[string]ast.Expr {
	var out []map[string]ast.Expr
	for _, el := range lit.Elts {
		cl := el.(*ast.CompositeLit)
		r := map[string]ast.Expr{}
		for i, f := range cl.Elts {
			if kv, ok := f.(*ast.KeyValueExpr); ok {
				r[kv.Key.(*ast.Ident).Name] = kv.Value
			} else if i < len(fields) {
				r[fields[i]] = f
			}
		}
		out = append(out, r)
	}
	return out
}

func (s *source) packageTable(name string, fields []string) []map[string]ast.Expr {
	lit, ok := s.values[name].(*ast.CompositeLit)
	if !ok {
		fail("no table %s", name)
	}
	return s.tableRows(lit, fields)
}

// The `tests := []struct{...}{...}` of function fn, and its local `name := ...` values.
func (s *source) localTable(fn string) ([]map[string]ast.Expr, map[string]ast.Expr) {
	var rows []map[string]ast.Expr
	locals := map[string]ast.Expr{}
	for _, d := range s.file.Decls {
		f, ok := d.(*ast.FuncDecl)
		if !ok || f.Name.Name != fn || f.Recv != nil {
			continue
		}
		for _, st := range f.Body.List {
			as, ok := st.(*ast.AssignStmt)
			if !ok || len(as.Lhs) != 1 {
				continue
			}
			name := as.Lhs[0].(*ast.Ident).Name
			if name == "tests" && rows == nil {
				lit := as.Rhs[0].(*ast.CompositeLit)
				var fields []string
				for _, fl := range lit.Type.(*ast.ArrayType).Elt.(*ast.StructType).Fields.List {
					for _, n := range fl.Names {
						fields = append(fields, n.Name)
					}
				}
				rows = s.tableRows(lit, fields)
			} else {
				locals[name] = as.Rhs[0]
			}
		}
	}
	if rows == nil {
		fail("no tests in %s", fn)
	}
	return rows, locals
}

// A text of a row that must be a literal: a name, an expected output.
func (s *source) text(e ast.Expr) string {
	v, why := s.value(e, map[string]bool{})
	str, ok := v.(string)
	if why != "" || !ok {
		fail("%s: not a literal text (%s)", s.fset.Position(e.Pos()), why)
	}
	return str
}

func (s *source) boolean(e ast.Expr) bool {
	id, ok := e.(*ast.Ident)
	if !ok {
		fail("not a bool: %T", e)
	}
	if v, ok := s.values[id.Name].(*ast.Ident); ok {
		id = v
	}
	return id.Name == "true"
}

// The names a template reads that the converted data can't give: a method, a field left out,
// or a function of Go's test harness.
func unavailable(input string, names map[string]bool, funcs map[string]bool) string {
	for _, m := range regexp.MustCompile(`\.([A-Za-z_][A-Za-z0-9_]*)`).FindAllStringSubmatch(input, -1) {
		if names[m[1]] {
			return "reads ." + m[1] + ", a Go method or a value JSON can't hold"
		}
	}
	for _, m := range regexp.MustCompile(`[A-Za-z_][A-Za-z0-9_]*`).FindAllString(input, -1) {
		if funcs[m] {
			return "calls " + m + ", a function of Go's test harness"
		}
	}
	return ""
}

func mapKeys(e ast.Expr) map[string]bool {
	keys := map[string]bool{}
	for _, el := range e.(*ast.CompositeLit).Elts {
		k, _ := strconv.Unquote(el.(*ast.KeyValueExpr).Key.(*ast.BasicLit).Value)
		keys[k] = true
	}
	return keys
}

func harnessFuncs(s *source, fn string) map[string]bool {
	for _, d := range s.file.Decls {
		f, ok := d.(*ast.FuncDecl)
		if !ok || f.Name.Name != fn {
			continue
		}
		for _, st := range f.Body.List {
			if as, ok := st.(*ast.AssignStmt); ok && as.Lhs[0].(*ast.Ident).Name == "funcs" {
				return mapKeys(as.Rhs[0])
			}
		}
	}
	fail("no funcs in %s", fn)
	return nil
}

// A Go imaginary or complex constant: 1i, 1.5i, 1+2i.
var complexNumber = regexp.MustCompile(`[0-9.]i\b`)

func single(name, input string) map[string]string { return map[string]string{name: input} }

func execRows(dir string) []row {
	s := load(filepath.Join(dir, "text/template/exec_test.go"))
	funcs := harnessFuncs(s, "testExecute")
	var out []row
	for _, r := range s.packageTable("execTests", []string{"name", "input", "output", "data", "ok"}) {
		x := row{Table: "exec", Name: s.text(r["name"]), OK: s.boolean(r["ok"]), Want: s.text(r["output"])}
		x.Entry = x.Name
		input, why := s.value(r["input"], map[string]bool{})
		if why != "" {
			x.NotRun = "template text computed by Go code"
		}
		in, _ := input.(string)
		x.Files = single(x.Name, in)
		dropped := map[string]bool{}
		for m := range s.methods {
			dropped[m] = true
		}
		data, why := s.value(r["data"], dropped)
		if why != "" && x.NotRun == "" {
			x.NotRun = "data not JSON: " + string(why)
		}
		x.Data = data
		if x.NotRun == "" {
			x.NotRun = unavailable(in, dropped, funcs)
		}
		if x.NotRun == "" && complexNumber.MatchString(in) {
			x.NotRun = "complex numbers"
		}
		out = append(out, x)
	}
	// Comparisons run as {{if EXPR}}true{{else}}false{{end}} on one struct.
	cmpData, _ := s.localTableData("TestComparison", "cmpStruct")
	for _, r := range s.packageTable("cmpTests", []string{"expr", "truth", "ok"}) {
		expr := s.text(r["expr"])
		in := "{{if " + expr + "}}true{{else}}false{{end}}"
		x := row{Table: "exec", Name: "compare " + expr, Entry: "empty", Files: single("empty", in),
			OK: s.boolean(r["ok"]), Want: s.text(r["truth"])}
		dropped := map[string]bool{}
		data, why := s.value(cmpData, dropped)
		x.Data = data
		if why != "" {
			x.NotRun = "data not JSON: " + string(why)
		} else {
			x.NotRun = unavailable(in, dropped, nil)
		}
		if complexNumber.MatchString(expr) {
			x.NotRun = "complex numbers"
		}
		out = append(out, x)
	}
	return out
}

// The value of a local `name := ...` or `var name = ...` in function fn.
func (s *source) localTableData(fn, name string) (ast.Expr, bool) {
	for _, d := range s.file.Decls {
		f, ok := d.(*ast.FuncDecl)
		if !ok || f.Name.Name != fn {
			continue
		}
		var found ast.Expr
		ast.Inspect(f.Body, func(n ast.Node) bool {
			if vs, ok := n.(*ast.ValueSpec); ok && len(vs.Names) == 1 && vs.Names[0].Name == name && len(vs.Values) == 1 {
				found = vs.Values[0]
			}
			if as, ok := n.(*ast.AssignStmt); ok && len(as.Lhs) == 1 {
				if id, ok := as.Lhs[0].(*ast.Ident); ok && id.Name == name {
					found = as.Rhs[0]
				}
			}
			return found == nil
		})
		return found, found != nil
	}
	return nil, false
}

func parseRows(dir string) []row {
	s := load(filepath.Join(dir, "text/template/parse/parse_test.go"))
	fields := []string{"name", "input", "ok", "result"}
	var funcs []string
	for k := range mapKeys(s.values["builtins"]) {
		funcs = append(funcs, k)
	}
	sort.Strings(funcs)
	var out []row
	for _, table := range []string{"parseTests", "errorTests"} {
		for _, r := range s.packageTable(table, fields) {
			x := row{Table: "parse", Name: s.text(r["name"]), OK: s.boolean(r["ok"]), Check: "parse"}
			x.Entry = x.Name
			x.Files = single(x.Name, s.text(r["input"]))
			if table == "parseTests" {
				x.ParseFuncs = funcs
			} else {
				x.Name = "error " + x.Name
			}
			out = append(out, x)
		}
	}
	// Number literals: Go's own engine gives what {{print N}} writes.
	for _, r := range s.packageTable("numberTests", []string{"text"}) {
		text := s.text(r["text"])
		in := "{{print " + text + "}}"
		x := row{Table: "parse", Name: "number " + text, Entry: "n", Files: single("n", in), OK: true}
		t, err := template.New("n").Parse(in)
		var b bytes.Buffer
		if err == nil {
			err = t.Execute(&b, nil)
		}
		x.OK = err == nil
		x.Want = b.String()
		if complexNumber.MatchString(text) {
			x.NotRun = "complex numbers"
		}
		out = append(out, x)
	}
	return out
}

func escapeRows(dir string) []row {
	s := load(filepath.Join(dir, "html/template/escape_test.go"))
	var out []row
	rows, locals := s.localTable("TestEscape")
	dropped := map[string]bool{}
	data, _ := s.value(locals["data"], dropped)
	for _, r := range rows {
		x := row{Table: "escape", Name: s.text(r["name"]), Want: s.text(r["output"]), OK: true, Data: data}
		x.Entry = x.Name
		in := s.text(r["input"])
		x.Files = single(x.Name, in)
		x.NotRun = unavailable(in, dropped, nil)
		out = append(out, x)
	}
	rows, _ = s.localTable("TestErrors")
	for _, r := range rows {
		in := s.text(r["input"])
		errText := s.text(r["err"])
		x := row{Table: "escape", Name: "errors table " + in, Entry: "z", Files: single("z", in),
			OK: errText == "", ErrorHas: errText, Check: "execute"}
		out = append(out, x)
	}
	rows, locals = s.localTable("TestEscapeSet")
	dropped = map[string]bool{}
	data, why := s.value(locals["data"], dropped)
	for i, r := range rows {
		files := map[string]string{}
		v, _ := s.value(r["inputs"], map[string]bool{})
		for k, t := range v.(map[string]any) {
			files[k] = t.(string)
		}
		x := row{Table: "escape", Name: fmt.Sprintf("set %d", i), Entry: "main", Files: files, OK: true,
			Want: s.text(r["want"]), Data: data}
		if why != "" {
			x.NotRun = "data not JSON: " + string(why)
		}
		for _, t := range files {
			if x.NotRun == "" {
				x.NotRun = unavailable(t, dropped, map[string]bool{"pred": true})
			}
		}
		out = append(out, x)
	}
	return out
}

// Each template of the typed-content table with its one plain-text value; the other values
// are Go's typed content (HTML, CSS, URL, ...), which JSON can't hold.
func contentRows(dir string) []row {
	s := load(filepath.Join(dir, "html/template/content_test.go"))
	rows, locals := s.localTable("TestTypedContent")
	plain := s.text(locals["data"].(*ast.CompositeLit).Elts[0])
	var out []row
	for _, r := range rows {
		in := s.text(r["input"])
		wants := r["want"].(*ast.CompositeLit).Elts
		pre := strings.Index(in, "{{.}}")
		// The table gives the value's own output; the driver compares that part only.
		x := row{Table: "content", Name: in, Entry: "x", Files: single("x", in), OK: true,
			Want: in[:pre] + s.text(wants[0]) + in[pre+5:], Data: plain}
		out = append(out, x)
	}
	return out
}

func main() {
	if len(os.Args) != 2 {
		fail("usage: go_table_rows GOROOT/src")
	}
	dir := os.Args[1]
	var rows []row
	rows = append(rows, execRows(dir)...)
	rows = append(rows, parseRows(dir)...)
	rows = append(rows, escapeRows(dir)...)
	rows = append(rows, contentRows(dir)...)
	for i := range rows {
		if rows[i].Check == "" {
			rows[i].Check = "output"
		}
	}
	enc := json.NewEncoder(os.Stdout)
	enc.SetEscapeHTML(false)
	enc.SetIndent("", " ")
	if err := enc.Encode(rows); err != nil {
		fail("%v", err)
	}
}
