{{/* The notice a form left for the page it led to: "Notice" of the page's data. */}}{{define "own-notice"}}{{with .}}{{if .Failed}}<div class="alert alert-danger notice" role="alert">{{T .Text}}</div>
{{else}}<div class="alert alert-success notice" role="status">{{T .Text}}{{with .Name}}{{index (textPieces (T "%s: %s")) 1}}<a href="{{$.Path}}">{{.}}</a>{{end}}.</div>
{{end}}{{end}}{{end}}
