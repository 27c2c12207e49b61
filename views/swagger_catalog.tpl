{{define "title"}}{{T "Catalog interface"}}{{end -}}
{{define "head"}}<link rel="stylesheet" href="{{asset "/static/vendor/swagger-ui/swagger-ui.css"}}">
{{end -}}
{{define "scripts"}}{{template "swagger-ui" .}}<script src="{{asset "/swagger/catalog.js"}}"></script>
{{end -}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-4">
<h1 class="h3">{{T "The catalog service's interface"}}</h1>
<p>{{T "The interface of the catalog service behind the portal, as the portal uses it. The service is not reachable from browsers, so requests cannot be tried from here."}} <a href="/swagger/">{{T "Programs read the catalog through the portal's API."}}</a></p>
<div id="swagger-ui" lang="en"></div>
</div>
</main>
{{template "footer" .}}
