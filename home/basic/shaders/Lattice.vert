// Lattice: Phong light per vertex and the texture coordinates of the tube for the grid.
#version 120
uniform vec3 LightPosition;
uniform vec3 LightColor;
uniform vec3 EyePosition;
uniform vec3 Specular;
uniform vec3 Ambient;
uniform float Kd;
varying vec3 DiffuseColor;
varying vec3 SpecularColor;
varying float TexCoord;

void main() {
    vec3 ecPos = vec3(gl_ModelViewMatrix * gl_Vertex);
    vec3 tnorm = normalize(gl_NormalMatrix * gl_Normal);
    vec3 lightVec = normalize(LightPosition - ecPos);
    vec3 viewVec = normalize(EyePosition - ecPos);
    vec3 halfway = normalize(viewVec + lightVec);
    float spec = clamp(dot(halfway, tnorm), 0.0, 1.0);
    spec = pow(spec, 16.0);
    DiffuseColor = LightColor * vec3(Kd * abs(dot(lightVec, tnorm)));
    DiffuseColor = clamp(Ambient + DiffuseColor, 0.0, 1.0);
    SpecularColor = clamp(LightColor * Specular * spec, 0.0, 1.0);
    TexCoord = 0.0;
    gl_TexCoord[0] = gl_Vertex;
    gl_Position = ftransform();
}
