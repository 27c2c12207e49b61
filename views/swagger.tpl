{{define "title"}}API documentation{{end -}}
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
<h1 class="h3">The zuscout API</h1>
<p>The portal's read-only JSON API, which any origin may read. The catalog's data sets are also published in DCAT-AP as <a href="/catalog.ttl">Turtle</a>, <a href="/catalog.jsonld">JSON-LD</a> and <a href="/catalog.rdf">RDF/XML</a>; the <a href="/swagger/catalog">catalog service's own interface</a> is described for reading.</p>
<div id="swagger-ui"></div>
</div>
</main>
{{template "footer" .}}
