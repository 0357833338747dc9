<?xml version="1.0" encoding="UTF-8"?>
<!-- Compiles an ISO Schematron schema into an XSLT 2.0 stylesheet that writes an SVRL report. -->
<xsl:stylesheet version="2.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:import href="quorri_schematron_compile.xsl"/>
  <xsl:param name="output-form" select="'svrl'"/>
</xsl:stylesheet>
