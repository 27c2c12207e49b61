{{define "title"}}{{T "API documentation"}}{{end -}}
{{define "head"}}<link rel="stylesheet" href="{{asset "/static/vendor/swagger-ui/swagger-ui.css"}}">
{{end -}}
{{/* Swagger UI's own scripts, stamped and cached as the other assets; the catalog's page uses them too. */ -}}
{{define "swagger-ui"}}<script src="{{asset "/static/vendor/swagger-ui/swagger-ui-bundle.js"}}"></script>
<script src="{{asset "/static/vendor/swagger-ui/swagger-ui-standalone-preset.js"}}"></script>
{{end -}}
{{define "scripts"}}{{template "swagger-ui" .}}<script src="{{asset "/swagger/init.js"}}"></script>
{{end -}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-4">
<h1 class="h3">{{T "The zuscout API"}}</h1>
<p>{{T "The portal's read-only JSON API, which any origin may read."}} {{T "The catalog's data sets are also published in DCAT-AP:"}} <a href="/catalog.ttl">Turtle</a>, <a href="/catalog.jsonld">JSON-LD</a>, <a href="/catalog.rdf">RDF/XML</a>. <a href="/swagger/catalog">{{T "The catalog service's own interface is described for reading."}}</a></p>
<div id="swagger-ui" lang="en"></div>
</div>
</main>
{{template "footer" .}}
