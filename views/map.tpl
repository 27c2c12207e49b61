{{define "title"}}{{T "Map"}}{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-5">
<h1 class="h2 mb-3">{{T "Map of the infrastructure"}}</h1>
<p class="lead">{{T "Where the catalog's datacenters and storage offers are, and how they connect."}}</p>
<div class="row g-4 align-items-center">
<div class="col-lg-7">
<figure class="map-figure mb-0">
<svg viewBox="0 0 600 340" role="img" aria-labelledby="map-title map-desc" class="w-100 h-auto">
<title id="map-title">{{T "Sites of the infrastructure"}}</title>
<desc id="map-desc">{{T "Four sites linked by the research network: north, west, centre and south."}}</desc>
<rect x="0" y="0" width="600" height="340" rx="16" class="map-sea"/>
<path d="M120 60 C 220 20, 380 30, 470 90 S 560 250, 430 300 S 160 320, 110 240 S 60 100, 120 60 Z" class="map-land"/>
<g class="map-links"><line x1="300" y1="90" x2="190" y2="170"/><line x1="300" y1="90" x2="330" y2="180"/><line x1="190" y1="170" x2="330" y2="180"/><line x1="330" y1="180" x2="360" y2="270"/></g>
<g class="map-sites"><circle cx="300" cy="90" r="10"/><circle cx="190" cy="170" r="10"/><circle cx="330" cy="180" r="10"/><circle cx="360" cy="270" r="10"/></g>
<g class="map-labels"><text x="316" y="86">{{T "North"}}</text><text x="90" y="166">{{T "West"}}</text><text x="346" y="176">{{T "Centre"}}</text><text x="376" y="276">{{T "South"}}</text></g>
</svg>
</figure>
</div>
<div class="col-lg-5">
<h2 class="h5">{{T "Using the map"}}</h2>
<p>{{T "Each site runs one or more datacenters. Keep data and computing close together: a workflow that moves less data finishes sooner."}}</p>
<ul>
<li><a href="/search?q=&amp;kind=datacenter">{{T "List all datacenters"}}</a></li>
<li><a href="/search?q=&amp;kind=storage">{{T "List all storage offers"}}</a></li>
<li><a href="/datacenter">{{T "What a datacenter record tells you"}}</a></li>
</ul>
</div>
</div>
</div>
</main>
{{template "footer" .}}
